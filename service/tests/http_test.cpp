// What every route shares: CORS for the interface's origins, HTTPS, the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "harness.h"

namespace kestrel::test {
namespace {

// Runs the command through the shell and collects all of its stdout; stderr is included only if
// the command redirects it with 2>&1.
std::string run_command(const std::string& command, int& exit_code) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = ::pclose(p);
  // A process ended by a signal, such as one killed by timeout, reports -1 instead of an exit
  // status.
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(CorsTest, PreflightAndAnswersNameOnlyTheInterfaceOrigins) {
  TempDir dir;
  Server server(dir.path() + "/data");
  const Account a = sign_up(server, "quinn@example.ch");
  struct Case {
    std::string origin;
    bool allowed;
  };
  // The refused origins are near-misses of the allowed ones: a host with an extra suffix,
  // localhost without a port, the literal null origin, a longer custom-scheme host and an origin
  // with a path.
  const std::vector<Case> cases = {
      {"kestrel://app", true},         {"http://127.0.0.1:47820", true},
      {"http://127.0.0.1:5173", true}, {"http://localhost:4173", true},
      {"https://evil.example", false}, {"http://127.0.0.1.evil.example:80", false},
      {"http://localhost", false},     {"null", false},
      {"kestrel://app.evil", false},   {"http://127.0.0.1:47820/x", false},
  };
  for (const auto& c : cases) {
    const Reply pre =
        server.call("OPTIONS", "/vault", std::nullopt, "",
                    {{"Origin", c.origin},
                     {"Access-Control-Request-Method", "PUT"},
                     {"Access-Control-Request-Headers", "authorization,content-type"}});
    // Preflight is answered with 204 for every origin; only the Allow-Origin header tells allowed
    // from refused.
    EXPECT_EQ(pre.status, 204) << c.origin;
    if (c.allowed) {
      EXPECT_EQ(pre.header("Access-Control-Allow-Origin"), c.origin);
      for (const char* m : {"GET", "POST", "PUT", "DELETE"})
        EXPECT_NE(pre.header("Access-Control-Allow-Methods").find(m), std::string::npos) << m;
      EXPECT_NE(pre.header("Access-Control-Allow-Headers").find("Authorization"),
                std::string::npos);
      EXPECT_NE(pre.header("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);
    } else {
      // A refused origin gets no Allow-Origin at all, never a wildcard or a different origin.
      EXPECT_EQ(pre.header("Access-Control-Allow-Origin"), "") << c.origin;
    }
    // Real answers, successes and errors alike, carry the same permission.
    for (const std::string& token : {a.token, std::string()}) {
      const Reply r = server.call("GET", "/me", std::nullopt, token, {{"Origin", c.origin}});
      EXPECT_EQ(r.header("Access-Control-Allow-Origin"), c.allowed ? c.origin : "") << c.origin;
    }
  }
}

TEST(TlsTest, ServesHttpsWithASelfSignedCertificate) {
  TempDir dir;
  const std::string cert = dir.path() + "/cert.pem", key = dir.path() + "/key.pem";
  int code = 0;
  run_command(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "
      "/CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout " +
          key + " -out " + cert + " 2>&1",
      code);
  ASSERT_EQ(code, 0);
  Server server(dir.path() + "/data", ServerOptions{"", cert, key, {}});
  EXPECT_NE(server.log().find("listening on https://127.0.0.1:"), std::string::npos);

  // The client checks the certificate against the one we made.
  const Account a = sign_up(server, "rosa@example.ch");
  ASSERT_FALSE(a.token.empty());
  ASSERT_EQ(server.call("PUT", "/vault", vault_body(0), a.token).status, 200);
  // An upload on base version 0 leaves the vault at version 1.
  EXPECT_EQ(server.call("GET", "/vault", std::nullopt, a.token).body["version"], 1);

  // Plain HTTP gets no answer from the TLS listener.
  httplib::Client plain("127.0.0.1", server.port());
  // A short read timeout keeps this check from waiting the full client default when the TLS
  // listener stays silent.
  plain.set_read_timeout(5, 0);
  EXPECT_FALSE(plain.Get("/me"));
}

// Runs openssl's client against the service with `args`; true when the handshake completed.
bool handshake(int port, const std::string& args, std::string& out) {
  int code = 0;
  // echo closes stdin, so s_client ends right after the handshake, and timeout bounds a hang at 20
  // seconds; an exit status of 0 alone is not enough, because a failed negotiation prints "Cipher
  // is (NONE)".
  out =
      run_command("echo | timeout 20 openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
                      " " + args + " 2>&1",
                  code);
  return code == 0 && out.find("Cipher is (NONE)") == std::string::npos;
}

TEST(TlsTest, ModernSuitesOnlyAndNoRenegotiation) {
  TempDir dir;
  const std::string cert = dir.path() + "/cert.pem", key = dir.path() + "/key.pem";
  int code = 0;
  // An RSA certificate is needed so the ECDHE-RSA suites in the cases below can be negotiated at
  // all.
  run_command("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout " +
                  key + " -out " + cert + " 2>&1",
              code);
  ASSERT_EQ(code, 0);
  Server server(dir.path() + "/data", ServerOptions{"", cert, key, {}});
  std::string out;
  struct Case {
    std::string args;
    bool accepted;
  };
  // The accepted TLS 1.2 suites combine ECDHE with an AEAD cipher; the refused ones lack ECDHE or
  // use CBC with SHA-1 or SHA-384.
  const std::vector<Case> cases = {
      {"-tls1_3", true},
      {"-tls1_2 -cipher ECDHE-RSA-AES128-GCM-SHA256", true},
      {"-tls1_2 -cipher ECDHE-RSA-CHACHA20-POLY1305", true},
      {"-tls1_2 -cipher AES128-GCM-SHA256", false},  // no forward secrecy
      {"-tls1_2 -cipher AES256-SHA256", false},
      {"-tls1_2 -cipher ECDHE-RSA-AES128-SHA", false},  // SHA-1 CBC
      {"-tls1_2 -cipher ECDHE-RSA-AES256-SHA384", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(handshake(server.port(), c.args, out), c.accepted) << c.args << out;

  // A client asking to renegotiate is refused; the service keeps serving.
  out = run_command("(echo R; sleep 2) | timeout 20 openssl s_client -connect 127.0.0.1:" +
                        std::to_string(server.port()) + " -tls1_2 2>&1",
                    code);
  EXPECT_NE(out.find("RENEGOTIATING"), std::string::npos) << out;
  EXPECT_NE(out.find("no renegotiation"), std::string::npos) << out;
  // A new handshake after the refused renegotiation shows the listener is still serving.
  EXPECT_TRUE(handshake(server.port(), "-tls1_2", out)) << out;
}

TEST(TlsTest, AKeyThatIsNotTheCertificatesStopsTheStart) {
  TempDir dir;
  const std::string cert = dir.path() + "/cert.pem", key = dir.path() + "/key.pem";
  const std::string other = dir.path() + "/other.pem";
  int code = 0;
  run_command(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "
      "/CN=127.0.0.1 -keyout " +
          key + " -out " + cert + " 2>&1",
      code);
  ASSERT_EQ(code, 0);
  // Two mismatched keys are tried: an RSA key of another type than the EC certificate, and a fresh
  // P-256 key of the same type that is still not the certificate's.
  for (const std::string& make :
       {"openssl genrsa -out " + other + " 2048",  // another type
        "openssl ecparam -name prime256v1 -genkey -noout -out " + other}) {
    run_command(make + " 2>&1", code);
    ASSERT_EQ(code, 0) << make;
    // The binary runs directly rather than through Server, because start would throw without
    // keeping the exit status and message.
    const std::string out = run_command(
        "timeout 20 " + std::string(KESTREL_SERVICE_BIN) + " --listen 127.0.0.1:0 --data-dir " +
            dir.path() + "/data --tls-cert " + cert + " --tls-key " + other + " 2>&1",
        code);
    EXPECT_EQ(code, 1) << make << out;
    EXPECT_NE(out.find("does not belong to the certificate"), std::string::npos) << out;
    EXPECT_EQ(out.find("listening on"), std::string::npos) << out;
  }
}

TEST(CommandLineTest, HelpOptionsAndDefaults) {
  int code = 0;
  const std::string help = run_command(std::string(KESTREL_SERVICE_BIN) + " --help", code);
  EXPECT_EQ(code, 0);
  for (const char* option : {"--listen", "--data-dir", "--outbox", "--tls-cert", "--tls-key",
                             "--fixed-clock", "127.0.0.1:47821"})
    EXPECT_NE(help.find(option), std::string::npos) << option;

  // Each of these must exit with status 2: an unknown option, an unparseable listen address, an
  // unreadable clock, a certificate without its key, and a port above 65535.
  for (const char* bad : {"--bogus", "--listen nowhere", "--fixed-clock yesterday",
                          "--tls-cert only.pem", "--listen 127.0.0.1:70000"}) {
    run_command(std::string(KESTREL_SERVICE_BIN) + " " + bad + " 2>&1", code);
    EXPECT_EQ(code, 2) << bad;
  }

  // A port in use is refused, never shared with the service that holds it.
  {
    TempDir dirs;
    Server first(dirs.path() + "/first");
    // The first service holds the port; a second one started on it must exit with 1, and timeout
    // ends it should it keep running instead.
    run_command(std::string("timeout 20 ") + KESTREL_SERVICE_BIN + " --listen 127.0.0.1:" +
                    std::to_string(first.port()) + " --data-dir " + dirs.path() + "/second 2>&1",
                code);
    EXPECT_EQ(code, 1);
  }

  // Without --data-dir the database lives in the user's data directory; --outbox moves the mail.
  TempDir dir;
  const std::string xdg = dir.path() + "/xdg", outbox = dir.path() + "/mail";
  ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  {
    const std::string db = xdg + "/kestrel-service/kestrel.db";
    // Starts the service in the background and polls up to 200 times, 0.05 s apart, for the
    // database file, then kills it and waits; cd puts relative paths inside the temporary
    // directory.
    const std::string cmd = "cd " + dir.path() + " && (timeout 20 " + KESTREL_SERVICE_BIN +
                            " --listen 127.0.0.1:0 --outbox " + outbox +
                            " & for i in $(seq 200); do [ -e " + db +
                            " ] && break; sleep 0.05; done; kill $!; wait)";
    run_command(cmd + " 2>&1", code);
  }
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(std::filesystem::exists(xdg + "/kestrel-service/kestrel.db"));
  EXPECT_TRUE(std::filesystem::is_directory(outbox));
  // With --outbox given, no outbox directory is created under the data directory.
  EXPECT_FALSE(std::filesystem::exists(xdg + "/kestrel-service/outbox"));
}

TEST(CommandLineTest, ConfigurationFileUnderTheCommandLine) {
  TempDir dir;
  const std::string conf = dir.path() + "/kestrel-service.conf";
  // Each write truncates the file, so every case sees only its own text.
  const auto write = [&](const std::string& text) { std::ofstream(conf) << text; };
  int code = 0;

  // The file chooses data directory and outbox; --data-dir on the command line overrides it.
  write("# test\nlisten = 127.0.0.1:0\ndata-dir = " + dir.path() + "/from-file\noutbox = " +
        dir.path() + "/mail\n");
  const std::string db = dir.path() + "/from-cli/kestrel.db";
  // Same background-and-poll pattern as above, with a 0.2 s pause after the database appears
  // before the kill; the check below expects the listening line in the collected output.
  const std::string out = run_command(
      "(timeout 20 " + std::string(KESTREL_SERVICE_BIN) + " --config " + conf + " --data-dir " +
          dir.path() + "/from-cli & for i in $(seq 200); do [ -e " + db +
          " ] && break; sleep 0.05; done; sleep 0.2; kill $!; wait) 2>&1",
      code);
  EXPECT_TRUE(std::filesystem::exists(db)) << out;
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/from-file")) << out;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/mail")) << out;
  EXPECT_NE(out.find("listening on http://127.0.0.1:"), std::string::npos) << out;

  // A wrong or unreadable file stops the start with status 1, naming the file and the line.
  struct Case {
    std::string text;  // empty: no file at all
    std::string message;
  };
  // Line numbers count blank lines: the third case line has no "=", after two empty lines. Empty
  // text means no file.
  for (const Case& c :
       {Case{"listen = 127.0.0.1:0\nlisen = 127.0.0.1:1\n", conf + ", line 2: unknown key \"lisen\""},
        Case{"\n\ndata-dir\n", conf + ", line 3: expected \"key = value\""},
        Case{"", "cannot read configuration file " + conf}}) {
    // The file is removed before each case, so the empty-text case has no file to read.
    std::filesystem::remove(conf);
    if (!c.text.empty()) write(c.text);
    const std::string failed = run_command("timeout 20 " + std::string(KESTREL_SERVICE_BIN) +
                                               " --config " + conf + " --data-dir " + dir.path() +
                                               "/bad 2>&1",
                                           code);
    EXPECT_EQ(code, 1) << failed;
    EXPECT_NE(failed.find(c.message), std::string::npos) << failed;
    EXPECT_EQ(failed.find("listening on"), std::string::npos) << failed;
  }
}

}  // namespace
}  // namespace kestrel::test
