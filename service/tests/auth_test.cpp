// Sign-up and sign-in with e-mail codes, sessions and account deletion, against the running
// service.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness.h"

namespace kestrel::test {
namespace {

// The instant every test's service clock starts at; later instants given to restart are measured
// from it, so expiry and waiting rules are checked at their exact edges without real waiting.
constexpr const char* kStart = "2026-03-02T09:00:00Z";

// Server options that fix the service clock at `instant`, with every other option left empty or
// default.
ServerOptions at(const std::string& instant) { return ServerOptions{instant, "", "", {}}; }

// Each test gets its own temporary directory and a service whose data lives under it, so no
// accounts, limits or mails carry over from one test to the next.
class AuthTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Declared after `dir`, so the directory exists before the service starts and is destroyed only
  // after it stops.
  Server server{dir.path() + "/data", at(kStart)};
};

TEST_F(AuthTest, SignUpAndSignInWithCodesFromTheOutbox) {
  // Mixed case and, below, blanks around the address: the service must trim it, keep the spelling
  // as typed for the mail and the account, and ignore case when matching.
  const std::string typed = "Anna.Muster@Example.CH";
  const std::string key = auth_key("anna");
  const Reply reg =
      server.call("POST", "/auth/register", json{{"email", "  " + typed + " "}, {"authKey", key}});
  ASSERT_EQ(reg.status, 200) << reg.raw;
  const std::string challenge = reg.body["challengeId"];

  // The message: one private file, addressed as typed, German subject, code on its own line.
  const auto files = files_under(server.outbox());
  // One registration leaves exactly one message in the outbox.
  ASSERT_EQ(files.size(), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(files[0].c_str(), &st), 0);
  // Only the owner may read or write the message; the service's umask of 077 gives every file it
  // creates this mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string mail = read_file(files[0]);
  // rfind from position 0 is a prefix test: the message must begin with exactly these headers and
  // the blank line.
  EXPECT_EQ(mail.rfind("To: " + typed + "\nSubject: Ihr Bestätigungscode für Kestrel\n\n", 0), 0u)
      << mail;
  const std::string code = server.latest_code(typed);
  ASSERT_EQ(code.size(), 6u);
  // The code must not appear in the registration answer, so only the mailbox holder can learn it.
  EXPECT_EQ(reg.raw.find(code), std::string::npos);

  const Reply ver =
      server.call("POST", "/auth/verify", json{{"challengeId", challenge}, {"code", code}});
  ASSERT_EQ(ver.status, 200) << ver.raw;
  const std::string token = ver.body["token"];
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(ver.body["user"]["email"], typed);
  // The account's creation time is the fixed start instant, written with milliseconds.
  EXPECT_EQ(ver.body["user"]["createdAt"], "2026-03-02T09:00:00.000Z");

  const Reply me = server.call("GET", "/me", std::nullopt, token);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["email"], typed);
  // A new account has no vault, which /me reports as null rather than leaving the field out.
  EXPECT_TRUE(me.body["vault"].is_null());

  // The same account under another spelling of the address; every login needs a new code.
  const Reply login = server.call("POST", "/auth/login",
                                  json{{"email", "anna.muster@example.ch"}, {"authKey", key}});
  ASSERT_EQ(login.status, 200) << login.raw;
  // A login that passes the key check sends a second mail with a new code.
  EXPECT_EQ(server.outbox_count(), 2u);
  const std::string login_code = server.latest_code(typed);
  EXPECT_NE(read_file(files_under(server.outbox()).back())
                .find("\nSubject: Ihr Anmeldecode für Kestrel\n"),
            std::string::npos);
  const Reply ver2 =
      server.call("POST", "/auth/verify",
                  json{{"challengeId", login.body["challengeId"]}, {"code", login_code}});
  ASSERT_EQ(ver2.status, 200) << ver2.raw;
  const std::string token2 = ver2.body["token"];
  // Each sign-in makes a new session token, and both belong to the same account.
  EXPECT_NE(token2, token);
  EXPECT_EQ(ver2.body["user"]["id"], ver.body["user"]["id"]);

  // A used challenge is gone.
  EXPECT_EQ(
      server.call("POST", "/auth/verify", json{{"challengeId", challenge}, {"code", code}}).status,
      404);

  // Logout ends that session only.
  EXPECT_EQ(server.call("POST", "/auth/logout", json::object(), token).status, 200);
  // Logging out ends only the session whose token was sent; the second session keeps working.
  EXPECT_EQ(server.call("GET", "/me", std::nullopt, token).status, 401);
  EXPECT_EQ(server.call("GET", "/me", std::nullopt, token2).status, 200);

  // The address is taken, whatever its case.
  const Reply again = server.call("POST", "/auth/register",
                                  json{{"email", "ANNA.MUSTER@example.ch"}, {"authKey", key}});
  // Registering again with the address in upper case is a conflict, because matching ignores case.
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["error"], "Für diese E-Mail-Adresse besteht bereits ein Konto.");
}

TEST_F(AuthTest, AnAddressIsTheSameComposedOrDecomposed) {
  // The first spelling has ü as one precomposed character; the second has a plain u followed by a
  // combining diaeresis. The service must treat both as one address for registration, login and
  // lookup.
  const Account a = sign_up(server, "j\u00fcrg@example.ch");  // ü as one character
  const std::string decomposed = "ju\u0308rg@example.ch";
  const Reply again =
      server.call("POST", "/auth/register", json{{"email", decomposed}, {"authKey", a.key}});
  EXPECT_EQ(again.status, 409) << again.raw;
  const Reply login =
      server.call("POST", "/auth/login", json{{"email", decomposed}, {"authKey", a.key}});
  EXPECT_EQ(login.status, 200) << login.raw;
  // The query holds the decomposed address percent-encoded, so the lookup must also normalise it
  // before searching.
  const Reply found =
      server.call("GET", "/chat/lookup?email=ju%CC%88rg%40example.ch", std::nullopt, a.token);
  EXPECT_EQ(found.body.value("id", ""), a.id);
}

TEST_F(AuthTest, SignInsPerAddressAndPerClientAreLimited) {
  // Logins for one address: known with a wrong key and unknown meet the limit alike.
  // Ten tries at once per address; carl's registration was his first.
  sign_up(server, "carl@example.ch");
  // For each address, the number of 403 answers expected before the first 429. The known address
  // gets one fewer, because its registration already used one of its ten attempts.
  const std::vector<std::pair<std::string, int>> addresses = {{"carl@example.ch", 9},
                                                              {"nobody@example.ch", 10}};
  for (const auto& [email, answered] : addresses) {
    Reply r;
    int wrong = 0;
    // Thirty tries is only an upper bound; the loop stops at the first answer that is not a plain
    // refusal.
    for (int i = 0; i < 30; ++i) {
      r = server.call("POST", "/auth/login", json{{"email", email}, {"authKey", auth_key("x")}});
      if (r.status != 403) break;
      ++wrong;
    }
    EXPECT_EQ(r.status, 429) << email;
    EXPECT_EQ(wrong, answered) << email;
    EXPECT_GT(r.body.value("retryAfter", 0), 0) << r.raw;
    EXPECT_EQ(r.body.value("error", "").rfind("Zu viele Versuche. Bitte warten Sie ", 0), 0u);
  }
  // Registrations for one address: a mailbox gets at most ten codes at once.
  const std::size_t mails = server.outbox_count();
  int accepted = 0;
  // Thirty registrations for an address with no account: exactly ten succeed, and each of them
  // sends one mail.
  for (int i = 0; i < 30; ++i)
    accepted += server
                    .call("POST", "/auth/register",
                          json{{"email", "victim@example.ch"}, {"authKey", auth_key("y")}})
                    .status == 200;
  EXPECT_EQ(accepted, 10);
  EXPECT_EQ(server.outbox_count(), mails + 10);

  // Code checks for one address over all its challenges, which anyone may start.
  int wrong_codes = 0;
  Reply check;
  // Each round opens a new challenge and sends a wrong code up to five times. The fifth wrong code
  // voids the challenge without a retryAfter, so four challenges give 20 counted failures, and the
  // next check meets the per-address limit.
  for (int round = 0; round < 6 && !check.body.contains("retryAfter"); ++round) {
    const Reply reg = server.call("POST", "/auth/register",
                                  json{{"email", "guess@example.ch"}, {"authKey", auth_key("z")}});
    ASSERT_EQ(reg.status, 200) << reg.raw;
    // The wrong code is chosen so it can never match the real one.
    const std::string wrong =
        server.latest_code("guess@example.ch") == "000000" ? "000001" : "000000";
    for (int t = 0; t < 5; ++t) {
      check = server.call("POST", "/auth/verify",
                          json{{"challengeId", reg.body["challengeId"]}, {"code", wrong}});
      if (check.body.contains("retryAfter")) break;
      ++wrong_codes;
    }
  }
  EXPECT_EQ(wrong_codes, 20);
  EXPECT_EQ(check.status, 429) << check.raw;

  // One client: every sign-in request counts, including code checks and resends.
  Reply last;
  int answered = 0;
  // One client sends verifications for an unknown challenge until it is throttled. At least 200
  // requests must get through first; `answered` also counts the request that was refused.
  for (int i = 0; i < 400 && last.status != 429; ++i, ++answered)
    last = server.call("POST", "/auth/verify", json{{"challengeId", "x"}, {"code", "123456"}});
  EXPECT_EQ(last.status, 429);
  EXPECT_GT(answered, 200);
  // Once the client is throttled, a resend is refused too, even though it is a different route.
  EXPECT_EQ(server.call("POST", "/auth/resend", json{{"challengeId", "x"}}).status, 429);
  // Other routes are not affected.
  EXPECT_EQ(server.call("GET", "/").status, 200);
}

TEST_F(AuthTest, UnknownAddressAndWrongKeyGetTheSameAnswer) {
  sign_up(server, "ben@example.ch");
  const Reply wrong_key = server.call(
      "POST", "/auth/login", json{{"email", "ben@example.ch"}, {"authKey", auth_key("other")}});
  const Reply unknown = server.call(
      "POST", "/auth/login", json{{"email", "nobody@example.ch"}, {"authKey", auth_key("other")}});
  EXPECT_EQ(wrong_key.status, 403);
  EXPECT_EQ(unknown.status, 403);
  // The whole raw answer must be identical, so nobody can tell from it whether an address has an
  // account.
  EXPECT_EQ(wrong_key.raw, unknown.raw);
  EXPECT_EQ(wrong_key.body["error"], "E-Mail-Adresse oder Passwort ist falsch.");
  // The count is still 1 because only the sign-up sent a mail.
  EXPECT_EQ(server.outbox_count(), 1u);  // no code for a refused login
}

TEST_F(AuthTest, FiveWrongCodesVoidTheChallenge) {
  const Reply reg = server.call("POST", "/auth/register",
                                json{{"email", "cara@example.ch"}, {"authKey", auth_key("c")}});
  const std::string id = reg.body["challengeId"];
  const std::string code = server.latest_code("cara@example.ch");
  const std::string wrong = code == "000000" ? "000001" : "000000";
  // The number of tries left counts down from four; the fifth wrong code voids the challenge with
  // 429 and a different message.
  const std::vector<std::pair<int, std::string>> expected = {
      {403, "Der Code ist falsch. Noch 4 Versuche."},
      {403, "Der Code ist falsch. Noch 3 Versuche."},
      {403, "Der Code ist falsch. Noch 2 Versuche."},
      {403, "Der Code ist falsch. Noch 1 Versuch."},
      {429, "Zu viele falsche Versuche. Bitte melden Sie sich erneut an."}};
  for (const auto& [status, text] : expected) {
    const Reply r = server.call("POST", "/auth/verify", json{{"challengeId", id}, {"code", wrong}});
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.body["error"], text);
  }
  // Void: the right code no longer works and no new code is sent for it, even later.
  EXPECT_EQ(server.call("POST", "/auth/verify", json{{"challengeId", id}, {"code", code}}).status,
            429);
  // Five minutes later, after a restart, the challenge is still void for both resend and verify,
  // so its state must survive a restart.
  server.restart(at("2026-03-02T09:05:00Z"));
  EXPECT_EQ(server.call("POST", "/auth/resend", json{{"challengeId", id}}).status, 429);
  EXPECT_EQ(server.call("POST", "/auth/verify", json{{"challengeId", id}, {"code", code}}).status,
            429);
}

TEST_F(AuthTest, ResendWaitsAMinuteAndReplacesTheCode) {
  const Reply reg = server.call("POST", "/auth/register",
                                json{{"email", "dora@example.ch"}, {"authKey", auth_key("d")}});
  const std::string id = reg.body["challengeId"];
  const std::string first = server.latest_code("dora@example.ch");

  // A resend straight after registration is refused, and the wait is given in whole seconds.
  const Reply early = server.call("POST", "/auth/resend", json{{"challengeId", id}});
  EXPECT_EQ(early.status, 429);
  EXPECT_EQ(early.body["error"],
            "Bitte warten Sie noch 60 Sekunden, bevor Sie einen neuen Code anfordern.");
  EXPECT_EQ(server.outbox_count(), 1u);

  // Half a second before the minute is up is still too early; exactly one minute after the first
  // code, the resend is allowed.
  server.restart(at("2026-03-02T09:00:59.500Z"));
  EXPECT_EQ(server.call("POST", "/auth/resend", json{{"challengeId", id}}).status, 429);

  server.restart(at("2026-03-02T09:01:00Z"));
  const Reply resent = server.call("POST", "/auth/resend", json{{"challengeId", id}});
  ASSERT_EQ(resent.status, 200) << resent.raw;
  EXPECT_EQ(resent.raw.find(server.latest_code("dora@example.ch")), std::string::npos);
  EXPECT_EQ(server.outbox_count(), 2u);
  const std::string second = server.latest_code("dora@example.ch");
  // The old code can only be checked as rejected when the new code differs from it.
  if (second != first) {  // one chance in a million that both codes are equal
    EXPECT_EQ(
        server.call("POST", "/auth/verify", json{{"challengeId", id}, {"code", first}}).status,
        403);
  }
  EXPECT_EQ(server.call("POST", "/auth/verify", json{{"challengeId", id}, {"code", second}}).status,
            200);
}

TEST_F(AuthTest, CodesExpireAfterTenMinutesAndSessionsAfterThirtyDays) {
  const Reply reg = server.call("POST", "/auth/register",
                                json{{"email", "eva@example.ch"}, {"authKey", auth_key("e")}});
  const std::string id = reg.body["challengeId"];
  const std::string code = server.latest_code("eva@example.ch");

  // Exactly ten minutes after the code was sent, it counts as expired.
  server.restart(at("2026-03-02T09:10:00Z"));
  const Reply late = server.call("POST", "/auth/verify", json{{"challengeId", id}, {"code", code}});
  EXPECT_EQ(late.status, 403);
  EXPECT_EQ(late.body["error"], "Der Code ist abgelaufen. Bitte fordern Sie einen neuen Code an.");

  // An expired challenge can still get a new code, since the minute's wait is long past, and that
  // new code signs in.
  ASSERT_EQ(server.call("POST", "/auth/resend", json{{"challengeId", id}}).status, 200);
  const Reply ok =
      server.call("POST", "/auth/verify",
                  json{{"challengeId", id}, {"code", server.latest_code("eva@example.ch")}});
  ASSERT_EQ(ok.status, 200) << ok.raw;
  const std::string token = ok.body["token"];

  // The sign-in happened at the ten-minute restart, and the session lasts thirty days from then:
  // one millisecond before the end it still works, and at the exact end it is refused.
  server.restart(at("2026-04-01T09:09:59.999Z"));
  EXPECT_EQ(server.call("GET", "/me", std::nullopt, token).status, 200);
  server.restart(at("2026-04-01T09:10:00Z"));
  const Reply expired = server.call("GET", "/me", std::nullopt, token);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.body["error"], "Sitzung abgelaufen. Bitte neu anmelden.");
}

TEST_F(AuthTest, StatusesFollowTheConventions) {
  const Account a = sign_up(server, "fritz@example.ch");
  struct Case {
    std::string name, method, path, body, token;
    int status;
  };
  // The right length for a token but unknown to the service, whereas "abc" below is malformed;
  // both must give 401.
  const std::string bad_token(64, 'f');
  const std::vector<Case> cases = {
      {"no token", "GET", "/me", "", "", 401},
      {"unknown token", "GET", "/me", "", bad_token, 401},
      {"malformed token", "GET", "/vault", "", "abc", 401},
      {"token on logout", "POST", "/auth/logout", "{}", bad_token, 401},
      {"not JSON", "POST", "/auth/register", "{email:", "", 400},
      {"not an object", "POST", "/auth/login", "[1,2]", "", 400},
      {"no address", "POST", "/auth/register", R"({"authKey":")" + a.key + R"("})", "", 400},
      {"address without domain", "POST", "/auth/register",
       R"({"email":"a@b","authKey":")" + a.key + R"("})", "", 400},
      {"address with blank", "POST", "/auth/login",
       R"({"email":"a b@c.ch","authKey":")" + a.key + R"("})", "", 400},
      {"short key", "POST", "/auth/login", R"({"email":"fritz@example.ch","authKey":"abc"})", "",
       400},
      {"upper-case key", "POST", "/auth/register",
       R"({"email":"x@example.ch","authKey":")" + std::string(64, 'A') + R"("})", "", 400},
      {"code with letters", "POST", "/auth/verify", R"({"challengeId":"x","code":"12a456"})", "",
       400},
      {"unknown challenge", "POST", "/auth/verify", R"({"challengeId":"nope","code":"123456"})", "",
       404},
      {"unknown challenge resend", "POST", "/auth/resend", R"({"challengeId":"nope"})", "", 404},
      {"wrong key at deletion", "POST", "/me/delete", R"({"authKey":")" + auth_key("x") + R"("})",
       a.token, 403},
      {"wrong key at chat", "POST", "/chat/verify-password",
       R"({"authKey":")" + auth_key("x") + R"("})", a.token, 403},
      {"unknown route", "GET", "/nowhere", "", a.token, 404},
      {"unknown person", "GET", "/chat/lookup?email=nobody%40example.ch", "", a.token, 404},
      {"no vault", "GET", "/vault", "", a.token, 404},
      {"no chat keys", "GET", "/chat/keys/me", "", a.token, 404},
  };
  // GET requests carry no body; the others go out as raw text, so bodies that are not JSON can be
  // sent.
  for (const auto& c : cases) {
    const Reply r = c.method == "GET"
                        ? server.call("GET", c.path, std::nullopt, c.token)
                        : server.call_raw(c.method, c.path, c.body, "application/json", c.token);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.raw;
    // Every error answer, whatever its status, must be a JSON object with a non-empty error
    // message.
    ASSERT_TRUE(r.body.is_object()) << c.name;
    EXPECT_TRUE(r.body["error"].is_string() && !r.body["error"].get<std::string>().empty())
        << c.name;
  }
  // None of the refused requests, including the wrong key at deletion, may have harmed the account
  // or its session.
  EXPECT_EQ(server.call("GET", "/me", std::nullopt, a.token).status, 200);
}

TEST_F(AuthTest, DeletingTheAccountRemovesSessionsVaultAndKeys) {
  const Account a = sign_up(server, "gina@example.ch");
  const std::string second = sign_in(server, a.email, a.key);
  // A vault is stored first, so the test can show that deleting the account removes it.
  ASSERT_EQ(server.call("PUT", "/vault", vault_body(0), a.token).status, 200);

  const Reply wrong =
      server.call("POST", "/me/delete", json{{"authKey", auth_key("wrong")}}, a.token);
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(wrong.body["error"], "Das Passwort ist falsch.");
  // A wrong key leaves the account in place; only the right key deletes it.
  ASSERT_EQ(server.call("POST", "/me/delete", json{{"authKey", a.key}}, a.token).status, 200);

  EXPECT_EQ(server.call("GET", "/me", std::nullopt, a.token).status, 401);
  // Deletion ends every session of the account, not just the one that asked for it.
  EXPECT_EQ(server.call("GET", "/me", std::nullopt, second).status, 401);
  EXPECT_EQ(server.call("POST", "/auth/login", json{{"email", a.email}, {"authKey", a.key}}).status,
            403);

  // The address is free again; the new account starts empty.
  const Account b = sign_up(server, "Gina@Example.ch", "new");
  EXPECT_NE(b.id, a.id);
  EXPECT_EQ(server.call("GET", "/vault", std::nullopt, b.token).status, 404);
  EXPECT_EQ(server.call("GET", "/chat/keys/me", std::nullopt, b.token).status, 404);
}

}  // namespace
}  // namespace kestrel::test
