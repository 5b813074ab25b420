#include "service_address.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "command_line.hpp"
#include "test_support.hpp"

using namespace kestrel;
using kestrel::testing::spit;
using kestrel::testing::TempDir;

namespace {

Setting option(std::string value) { return Setting{std::move(value), "Option --service-url"}; }

}  // namespace

TEST(ServiceAddress, HttpsToAnyHostAndHttpOnlyToThisComputer) {
  const struct {
    const char* given;
    const char* url;
    const char* origin;
  } accepted[] = {
      {"https://kestrel.example.ch", "https://kestrel.example.ch", "https://kestrel.example.ch"},
      {"HTTPS://Kestrel.Example.CH/", "https://kestrel.example.ch", "https://kestrel.example.ch"},
      {"https://kestrel.example.ch:8443/api//", "https://kestrel.example.ch:8443/api",
       "https://kestrel.example.ch:8443"},
      {"https://kestrel.example.ch:443/", "https://kestrel.example.ch", "https://kestrel.example.ch"},
      {"https://10.1.2.3:9000", "https://10.1.2.3:9000", "https://10.1.2.3:9000"},
      {"https://[2001:db8::1]:8443/k", "https://[2001:db8::1]:8443/k", "https://[2001:db8::1]:8443"},
      {"https://127.0.0.1:47821", "https://127.0.0.1:47821", "https://127.0.0.1:47821"},
      {"http://127.0.0.1:47821", "http://127.0.0.1:47821", "http://127.0.0.1:47821"},
      {"http://127.45.6.7:5000/", "http://127.45.6.7:5000", "http://127.45.6.7:5000"},
      {"http://localhost:47821", "http://localhost:47821", "http://localhost:47821"},
      {"http://LOCALHOST", "http://localhost", "http://localhost"},
      {"http://[::1]:47821/v1", "http://[::1]:47821/v1", "http://[::1]:47821"},
      {"http://127.0.0.1:80", "http://127.0.0.1", "http://127.0.0.1"},
      {"https://k.example.ch/a%20b/c~d", "https://k.example.ch/a%20b/c~d", "https://k.example.ch"},
  };
  for (const auto& c : accepted) {
    const auto address = check_service_address(option(c.given));
    ASSERT_TRUE(address) << c.given << ": " << address.error();
    EXPECT_EQ(address.value().url, c.url) << c.given;
    EXPECT_EQ(address.value().origin, c.origin) << c.given;
  }
}

TEST(ServiceAddress, RefusesUnencryptedOtherSchemesAndBrokenAddresses) {
  const struct {
    const char* given;
    const char* says;
  } refused[] = {
      // Keys and vaults would cross the network in the clear.
      {"http://example.ch", "Schlüssel und Tresore dürfen nicht unverschlüsselt"},
      {"http://10.0.0.5:47821", "unverschlüsselt"},
      {"http://128.0.0.1", "unverschlüsselt"},
      {"http://localhost.example.ch", "unverschlüsselt"},
      {"http://[::2]", "unverschlüsselt"},
      {"http://[0:0:0:0:0:0:0:1]", "unverschlüsselt"},
      {"http://127.1", "IPv4-Adresse ist ungültig"},
      {"http://0127.0.0.1", "IPv4-Adresse ist ungültig"},
      {"http://0x7f.0.0.1", "IPv4-Adresse ist ungültig"},
      {"ftp://kestrel.example.ch", "nur über https"},
      {"ws://127.0.0.1:47821", "nur über https"},
      {"", "ist leer"},
      {"kestrel.example.ch", "„https://“"},
      {"https://", "Rechnername fehlt"},
      {"https://:8443", "Rechnername fehlt"},
      {"https://user:secret@kestrel.example.ch", "Benutzername und Passwort"},
      {"https://kestrel.example.ch/?debug=1", "„?“ oder „#“"},
      {"https://kestrel.example.ch#x", "„?“ oder „#“"},
      {"https://kestrel.example.ch:", "Port fehlt"},
      {"https://kestrel.example.ch:0", "zwischen 1 und 65535"},
      {"https://kestrel.example.ch:65536", "zwischen 1 und 65535"},
      {"https://kestrel.example.ch:84x3", "keine Zahl"},
      {"https://kestrel..example.ch", "Rechnername"},
      {"https://kestrel_example.ch", "Rechnername"},
      {"https://kestrel.example.ch /x", "Rechnername"},
      {"https://[2001:db8::1", "IPv6-Adresse"},
      {"https://[fe80::1%25eth0]", "IPv6-Adresse"},
      {"https://[::1]x", "nach „]“"},
      {"https://kestrel.example.ch/a b", "Pfad"},
      {"https://kestrel.example.ch/\"x", "Pfad"},
      {"https://kestrel.example.ch/%zz", "Pfad"},
      {"https://kestrel.example.ch/zürich", "Pfad"},
  };
  for (const auto& c : refused) {
    const auto address = check_service_address(option(c.given));
    ASSERT_FALSE(address) << c.given;
    EXPECT_NE(address.error().find(c.says), std::string::npos) << c.given << ": " << address.error();
    // The message names the address and where it came from.
    EXPECT_EQ(address.error().rfind("Die Dienstadresse „", 0), 0u) << address.error();
    EXPECT_NE(address.error().find("(Option --service-url)"), std::string::npos) << address.error();
  }
}

TEST(ConfigFiles, FollowTheXdgRulesAndTheirDefaults) {
  using Names = std::vector<std::string>;
  const auto names = [](const ConfigFiles& files) {
    Names out{files.user ? files.user->string() : "-"};
    for (const auto& file : files.system) out.push_back(file.string());
    return out;
  };
  EXPECT_EQ(names(config_files("/home/anna/.cfg", "/home/anna", "/etc/kestrel-firm:/etc/xdg")),
            (Names{"/home/anna/.cfg/kestrel/kestrel.conf", "/etc/kestrel-firm/kestrel/kestrel.conf",
                   "/etc/xdg/kestrel/kestrel.conf"}));
  // Unset, empty or relative values fall back to ~/.config and /etc/xdg.
  const std::vector<std::optional<std::string>> unset = {std::nullopt, "", "cfg"};
  for (const auto& value : unset) {
    EXPECT_EQ(names(config_files(value, "/home/anna", value)),
              (Names{"/home/anna/.config/kestrel/kestrel.conf", "/etc/xdg/kestrel/kestrel.conf"}));
  }
  EXPECT_EQ(names(config_files({}, {}, "relative::/opt/conf")),
            (Names{"-", "/opt/conf/kestrel/kestrel.conf"}));
}

TEST(ConfigFile, ReadsKeyValueLinesAndNamesFileAndLineOfEveryMistake) {
  const std::filesystem::path file = "/etc/xdg/kestrel/kestrel.conf";
  const auto ok = parse_config(
      "\xEF\xBB\xBF# Kestrel der Firma\r\n\n   \t\n  # eingerückt\nservice-url=https://k.example.ch "
      "\r\n",
      file);
  ASSERT_TRUE(ok) << ok.error();
  ASSERT_TRUE(ok.value().service_url);
  EXPECT_EQ(ok.value().service_url->value, "https://k.example.ch");
  EXPECT_EQ(ok.value().service_url->source, "/etc/xdg/kestrel/kestrel.conf, Zeile 5");

  const auto empty = parse_config("# nichts gesetzt\n", file);
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty.value().service_url);

  const struct {
    const char* text;
    const char* error;
  } mistakes[] = {
      {"# Firma\nservice_url = https://k.example.ch\n",
       "/etc/xdg/kestrel/kestrel.conf, Zeile 2: unbekannter Schlüssel „service_url“"},
      {"\nservice-url https://k.example.ch", "/etc/xdg/kestrel/kestrel.conf, Zeile 2: erwartet"},
      {"= https://k.example.ch", "Zeile 1: unbekannter Schlüssel „“"},
      {"service-url = https://a.example.ch\n\nservice-url = https://b.example.ch",
       "Zeile 3: „service-url“ steht schon in Zeile 1"},
      {"# ok\n# Z\xFCrich\n", "Zeile 2: kein gültiger UTF-8-Text"},
  };
  for (const auto& m : mistakes) {
    const auto parsed = parse_config(m.text, file);
    ASSERT_FALSE(parsed) << m.text;
    EXPECT_NE(parsed.error().find(m.error), std::string::npos) << parsed.error();
  }
}

TEST(ServiceAddress, CommandLineBeforeUserFileBeforeSystemFileBeforeBuiltIn) {
  TempDir tmp;
  const auto user = tmp / "user.conf";
  const auto firm = tmp / "firm.conf";
  const auto vendor = tmp / "vendor.conf";
  const ConfigFiles files{user, {tmp / "missing.conf", firm, vendor}};
  const std::string built_in = "http://127.0.0.1:47821";
  const auto resolve = [&](const std::optional<Setting>& line) {
    auto address = resolve_service_address(line, files, built_in);
    return address ? address.value().url : "error: " + address.error();
  };

  EXPECT_EQ(resolve({}), "http://127.0.0.1:47821");
  spit(vendor, "service-url = https://vendor.example.ch\n");
  EXPECT_EQ(resolve({}), "https://vendor.example.ch");
  // The first system-wide folder that has the file wins, even when the file sets nothing.
  spit(firm, "# noch nichts\n");
  EXPECT_EQ(resolve({}), "http://127.0.0.1:47821");
  spit(firm, "service-url = https://firm.example.ch/kestrel/\n");
  EXPECT_EQ(resolve({}), "https://firm.example.ch/kestrel");
  spit(user, "service-url = http://localhost:5000\n");
  EXPECT_EQ(resolve({}), "http://localhost:5000");
  EXPECT_EQ(resolve(option("https://line.example.ch")), "https://line.example.ch");

  // A refused address names the place it came from.
  spit(user, "\nservice-url = http://kestrel.example.ch\n");
  EXPECT_EQ(resolve({}).find("error: Die Dienstadresse „http://kestrel.example.ch“ (" +
                             user.string() + ", Zeile 2) ist unverschlüsselt."),
            0u)
      << resolve({});
  EXPECT_EQ(resolve(option("https://line.example.ch")), "https://line.example.ch");

  // A mistake in a file counts even when the command line would win.
  spit(firm, "service-url: https://firm.example.ch\n");
  EXPECT_EQ(resolve(option("https://line.example.ch")).find("error: " + firm.string() + ", Zeile 1: erwartet"), 0u)
      << resolve(option("https://line.example.ch"));
  // A file that exists but cannot be read is not skipped.
  spit(firm, "");
  std::filesystem::create_directory(tmp / "folder.conf");
  const ConfigFiles unreadable{tmp / "folder.conf", {}};
  EXPECT_FALSE(resolve_service_address({}, unreadable, built_in));

  // The built-in address is checked like any other.
  const auto built = resolve_service_address({}, ConfigFiles{}, "http://kestrel.example.ch");
  ASSERT_FALSE(built);
  EXPECT_NE(built.error().find("(eingebaute Voreinstellung)"), std::string::npos) << built.error();
}

TEST(CommandLine, TakesTheServiceAddressInBothFormsAndLeavesOtherArgumentsAlone) {
  const struct {
    std::vector<std::string_view> args;
    const char* url;
  } cases[] = {
      {{}, nullptr},
      {{"--service-url", "https://k.example.ch"}, "https://k.example.ch"},
      {{"--automation", "--service-url=https://k.example.ch", "--gtk-debug=all"},
       "https://k.example.ch"},
      {{"--service-url="}, ""},
  };
  for (const auto& c : cases) {
    const auto line = parse_command_line(c.args);
    ASSERT_TRUE(line) << line.error();
    EXPECT_EQ(line.value().service_url.has_value(), c.url != nullptr);
    if (c.url) {
      EXPECT_EQ(line.value().service_url->value, c.url);
      EXPECT_EQ(line.value().service_url->source, "Option --service-url");
    }
  }
  const auto flags = parse_command_line({"--automation", "--report-first-paint", "--help"});
  ASSERT_TRUE(flags);
  EXPECT_TRUE(flags.value().automation && flags.value().report_first_paint && flags.value().help);
  EXPECT_FALSE(flags.value().version);

  const auto missing = parse_command_line({"--automation", "--service-url"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Die Option --service-url braucht eine Adresse.");
  const auto twice =
      parse_command_line({"--service-url=https://a.example.ch", "--service-url", "https://b.ch"});
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error(), "Die Option --service-url ist mehrfach angegeben.");
}
