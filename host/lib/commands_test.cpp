/*
 * Tests the command table and the runner. Malformed messages must be refused with an error naming
 * the problem; well-formed ones must be accepted with their thread and their decoded bytes. The
 * runner's data, file, save-ordering and secret-name behaviour is checked against a temporary
 * folder. RunnerTest builds the full chain (store, permissions, file commands, secrets, runner)
 * over a TempDir, and its helpers expect an answer before run returns.
 */
#include "commands.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace kestrel;
using json = nlohmann::json;
using kestrel::testing::slurp;
using kestrel::testing::TempDir;

// Each case's expected text only needs to appear somewhere in the error, so it lists just the
// distinctive part of the message.
TEST(CommandTable, RefusesBadMessagesBeforeAnyCommandRuns) {
  const struct {
    const char* message;
    const char* error;
  } cases[] = {
      {R"([1,2])", "Ungültige Nachricht"},
      {R"({"args":{}})", "„command“ muss ein Text sein"},
      {R"({"command":7})", "„command“ muss ein Text sein"},
      {R"({"command":"drop_tables"})", "Unbekannter Befehl: drop_tables"},
      {R"({"command":"Load_State"})", "Unbekannter Befehl: Load_State"},
      {R"({"command":"save_state"})", "Fehlendes Argument „data“ für save_state"},
      {R"({"command":"save_state","args":{}})", "Fehlendes Argument „data“"},
      {R"({"command":"save_state","args":{"data":null}})", "„data“ muss ein Text sein"},
      {R"({"command":"save_state","args":{"data":{"a":1}}})", "„data“ muss ein Text sein"},
      {R"({"command":"save_state","args":"text"})", "„args“ muss ein Objekt sein"},
      {R"({"command":"save_state","args":{"data":"","page":"p","seq":-1}})", "„seq“ muss eine ganze Zahl ab 0"},
      {R"({"command":"save_state","args":{"data":"","page":"p","seq":1.5}})", "„seq“ muss eine ganze Zahl ab 0"},
      {R"({"command":"save_state","args":{"data":"","page":"p","seq":"2"}})", "„seq“ muss eine ganze Zahl ab 0"},
      {R"({"command":"save_state","args":{"data":"","page":5,"seq":2}})", "„page“ muss ein Text sein"},
      {R"({"command":"write_text_file","args":{"path":"/tmp/x"}})", "Fehlendes Argument „content“"},
      // Bytes are base64 text, strict: no number arrays, blanks, other alphabets or stray bits.
      {R"({"command":"write_binary_file","args":{"path":"/tmp/x","data":[1,2]}})", "Base64-Text"},
      {R"({"command":"write_binary_file","args":{"path":"/tmp/x","data":"AAE"}})", "Base64-Text"},
      {R"({"command":"write_binary_file","args":{"path":"/tmp/x","data":"AA E="}})", "Base64-Text"},
      {R"({"command":"write_binary_file","args":{"path":"/tmp/x","data":"AA-_"}})", "Base64-Text"},
      {R"({"command":"write_binary_file","args":{"path":"/tmp/x","data":"AAF="}})", "Base64-Text"},
      {R"({"command":"write_binary_file","args":{"path":"/tmp/x","data":"A==="}})", "Base64-Text"},
      {R"({"command":"write_binary_file","args":{"path":"/tmp/x","data":"=AAA"}})", "Base64-Text"},
      {R"({"command":"secret_set","args":{"name":"data-key","value":5}})",
       "„value“ muss ein Text sein"},
      {R"({"command":"dialog_save","args":{"defaultName":"a.csv","filterName":"CSV","extensions":[1]}})",
       "Liste von Texten"},
      {R"({"command":"dialog_message","args":{"message":"Hi","kind":"prompt"}})",
       "alert oder confirm"},
      {R"({"command":"window_start_resize","args":{"edge":"north"}})", "n, s, e, w"},
      {R"({"command":"save_state","args":{"data":"\ud800"}})", "kein gültiger Text"},
      {R"({"command":)", "Ungültige Nachricht"},
  };
  for (const auto& c : cases) {
    auto checked = parse_command(c.message);
    // ASSERT stops at the first accepted message, because reading error() of a success would make
    // no sense.
    ASSERT_FALSE(checked) << c.message;
    EXPECT_NE(checked.error().find(c.error), std::string::npos)
        << c.message << " → " << checked.error();
  }
}

TEST(CommandTable, AcceptsWellFormedCommandsAndKnowsWhereTheyRun) {
  // The undeclared "extra" argument is accepted and kept. The escaped NUL stays inside the string,
  // giving three characters.
  auto save = parse_command(R"({"command":"save_state","args":{"data":"a\u0000b","extra":1}})");
  ASSERT_TRUE(save);
  EXPECT_EQ(save.value().runs, Runs::on_worker);
  EXPECT_EQ(save.value().text("data"), std::string("a\0b", 3));

  auto load = parse_command(R"({"command":"load_state"})");
  ASSERT_TRUE(load);

  // The expected six bytes include 0x00, 0x7f, 0x80 and 0xff, so high and zero bytes survive the
  // trip through std::string.
  auto bytes = parse_command(
      R"({"command":"write_binary_file","args":{"path":"/p","data":"AAF/gP8C"}})");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(bytes.value().bytes, std::string("\x00\x01\x7f\x80\xff\x02", 6));
  // Covers empty input (no bytes), one and two padding characters, and a longer text.
  for (const auto& [text, decoded] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {"AA==", std::string("\0", 1)}, {"AAE=", std::string("\0\x01", 2)}, {"JVBERi0=", "%PDF-"}}) {
    auto c = parse_command(R"({"command":"write_binary_file","args":{"path":"/p","data":")" + text + R"("}})");
    ASSERT_TRUE(c) << text;
    EXPECT_EQ(c.value().bytes, decoded) << text;
  }

  auto resize = parse_command(R"({"command":"window_start_resize","args":{"edge":"se"}})");
  ASSERT_TRUE(resize);
  EXPECT_EQ(resize.value().runs, Runs::on_window);
  auto open = parse_command(
      R"({"command":"dialog_open","args":{"filterName":"JSON","extensions":["json"]}})");
  ASSERT_TRUE(open);
  EXPECT_EQ(open.value().texts("extensions"), std::vector<std::string>{"json"});
}

namespace {

// Members are initialised in declaration order, so data, permissions and secrets exist before the
// file commands and the runner that hold references to them.
struct RunnerTest : ::testing::Test {
  TempDir tmp;
  DataStore data{tmp / "data"};
  PathPermissions permissions;
  FileCommands files{tmp / "data", permissions};
  SecretStore secrets;
  CommandRunner runner{data, files, secrets};

  // Messages that fail validation return their error without running anything. The answer is
  // captured by reference and must be set before runner.run returns.
  Result<json> run(const json& message) {
    auto command = check_command(message);
    if (!command) return Error{command.error()};
    std::optional<Result<json>> answer;
    runner.run(command.value(), [&](Result<json> r) { answer.emplace(std::move(r)); });
    EXPECT_TRUE(answer.has_value()) << "no synchronous answer for " << message.dump();
    return answer ? std::move(*answer) : Result<json>(Error{"no answer"});
  }
  json value(const json& message) {
    auto r = run(message);
    EXPECT_TRUE(r) << message.dump() << " → " << r.error();
    return r ? r.value() : json("<failed>");
  }
};

}  // namespace

// The first load answers null because nothing has been saved yet. The text with an embedded NUL,
// an accented letter and an emoji must come back byte for byte, both through load_state and in the
// file on disk.
TEST_F(RunnerTest, DataCommandsRoundTripTextWithNulAndNonAscii) {
  EXPECT_EQ(value({{"command", "load_state"}}), json(nullptr));
  const std::string text = std::string("{\"n\":\"a\0b\"}", 11) + " Genève 💶";
  EXPECT_EQ(value({{"command", "save_state"}, {"args", {{"data", text}}}}), json(nullptr));
  EXPECT_EQ(value({{"command", "load_state"}}), json(text));
  auto where = run({{"command", "data_location"}});
  EXPECT_EQ(where.value(), json((tmp / "data" / "orlan-data.json").string()));
  EXPECT_EQ(slurp(tmp / "data" / "orlan-data.json"), text);
}

// Each save still answers null; only the file content shows whether it was written. Traced:
// page-a/1 is written, page-a/3 is written, page-a/2 and a repeated page-a/3 are skipped, and
// page-b/1 is written.
TEST_F(RunnerTest, ASaveOvertakenByANewerOneOfTheSamePageIsDropped) {
  const auto save = [&](const char* data, const char* page, int seq) {
    EXPECT_EQ(value({{"command", "save_state"},
                     {"args", {{"data", data}, {"page", page}, {"seq", seq}}}}),
              json(nullptr));
    return slurp(tmp / "data" / "orlan-data.json");
  };
  EXPECT_EQ(save("one", "page-a", 1), "one");
  EXPECT_EQ(save("three", "page-a", 3), "three");
  EXPECT_EQ(save("two", "page-a", 2), "three");  // overtaken: answered, not written
  EXPECT_EQ(save("three again", "page-a", 3), "three");
  // A new page load counts afresh; saves without numbers are always written.
  EXPECT_EQ(save("reloaded", "page-b", 1), "reloaded");
  // Runs after page-b/1; with no page and no seq the save is written regardless of the recorded
  // pair.
  EXPECT_EQ(value({{"command", "save_state"}, {"args", {{"data", "plain"}}}}), json(nullptr));
  EXPECT_EQ(slurp(tmp / "data" / "orlan-data.json"), "plain");
}

// Writes are allowed only for paths first passed to permissions.allow. A path in the same folder
// that was never allowed is refused with an error containing "nicht erlaubt".
TEST_F(RunnerTest, FileCommandsWriteTextAndBytes) {
  const auto csv = tmp / "Buchungen.csv";
  const auto pdf = tmp / "Bericht.pdf";
  permissions.allow(csv);
  permissions.allow(pdf);
  EXPECT_EQ(value({{"command", "write_text_file"},
                   {"args", {{"path", csv.string()}, {"content", "Datum;Betrag\n"}}}}),
            json(nullptr));
  EXPECT_EQ(value({{"command", "read_text_file"}, {"args", {{"path", csv.string()}}}}),
            json("Datum;Betrag\n"));
  EXPECT_EQ(value({{"command", "write_binary_file"},
                   {"args", {{"path", pdf.string()}, {"data", "JVAA/w=="}}}}),
            json(nullptr));
  EXPECT_EQ(slurp(pdf), std::string("%P\0\xff", 4));
  // Empty base64 text decodes to no bytes and leaves the file empty.
  EXPECT_TRUE(run({{"command", "write_binary_file"},
                   {"args", {{"path", pdf.string()}, {"data", ""}}}}));
  EXPECT_EQ(slurp(pdf), "");

  auto refused = run({{"command", "write_text_file"},
                      {"args", {{"path", (tmp / "elsewhere.txt").string()}, {"content", "x"}}}});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("nicht erlaubt"), std::string::npos);
}

// Case variants, an underscore instead of a hyphen, the empty name and a file-like name are all
// refused in the same way by get, set and delete.
TEST_F(RunnerTest, UnknownSecretNamesNeverReachTheStore) {
  // These answer at once: no Secret Service is needed to refuse them.
  for (const char* name : {"Session-Token", "session_token", "DATA-KEY", "", "orlan-data"}) {
    auto got = run({{"command", "secret_get"}, {"args", {{"name", name}}}});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "Unbekannter Schlüssel");
    auto set = run({{"command", "secret_set"}, {"args", {{"name", name}, {"value", "v"}}}});
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), "Unbekannter Schlüssel");
    auto deleted = run({{"command", "secret_delete"}, {"args", {{"name", name}}}});
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error(), "Unbekannter Schlüssel");
  }
}
