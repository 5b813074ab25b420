/*
 * Validates page messages against a fixed table of command names and argument types, then runs the
 * worker-side commands. check_command finds the command's spec and takes its args object. It
 * checks each declared argument in table order and decodes base64 bytes into Command::bytes;
 * undeclared arguments are left in place. CommandRunner::run dispatches by name to the data store,
 * file commands or secret store and answers through a callback. It remembers the newest page/seq
 * pair so that older numbered saves are skipped.
 */
#include "commands.hpp"

#include "text.hpp"

#include <array>

namespace kestrel {
namespace {

// count means a JSON integer of 0 or more.
enum class Type { text, bytes, text_list, edge, dialog_kind, count };

struct Arg {
  const char* name;
  Type type;
  // An absent optional argument passes; a present one is still type-checked.
  bool optional = false;
};

struct Spec {
  std::string_view name;
  Runs runs;
  std::vector<Arg> args;
};

// Built once on first use. Lookup in check_command is by exact, case-sensitive name, so
// "Load_State" is unknown.
const std::vector<Spec>& table() {
  static const std::vector<Spec> specs = {
      {"load_state", Runs::on_worker, {}},
      // `page` and `seq` number the saves of one page load, so that a save overtaken on its way
      // by a newer one of the same page never overwrites it.
      {"save_state",
       Runs::on_worker,
       {{"data", Type::text}, {"page", Type::text, true}, {"seq", Type::count, true}}},
      {"data_location", Runs::on_worker, {}},
      {"read_text_file", Runs::on_worker, {{"path", Type::text}}},
      {"write_text_file", Runs::on_worker, {{"path", Type::text}, {"content", Type::text}}},
      {"write_binary_file", Runs::on_worker, {{"path", Type::text}, {"data", Type::bytes}}},
      {"secret_get", Runs::on_worker, {{"name", Type::text}}},
      {"secret_set", Runs::on_worker, {{"name", Type::text}, {"value", Type::text}}},
      {"secret_delete", Runs::on_worker, {{"name", Type::text}}},
      {"dialog_open",
       Runs::on_window,
       {{"filterName", Type::text}, {"extensions", Type::text_list}}},
      {"dialog_save",
       Runs::on_window,
       {{"defaultName", Type::text}, {"filterName", Type::text}, {"extensions", Type::text_list}}},
      {"dialog_message", Runs::on_window, {{"message", Type::text}, {"kind", Type::dialog_kind}}},
      {"open_url", Runs::on_window, {{"url", Type::text}}},
      {"window_minimize", Runs::on_window, {}},
      {"window_toggle_maximize", Runs::on_window, {}},
      {"window_close", Runs::on_window, {}},
      {"window_start_drag", Runs::on_window, {}},
      {"window_start_resize", Runs::on_window, {{"edge", Type::edge}}},
      {"window_is_maximized", Runs::on_window, {}},
  };
  return specs;
}

std::string quoted(const char* name) { return std::string("„") + name + "“"; }

// Besides validating, this may change the command: a bytes argument is decoded and moved out of
// args.
Result<void> check_arg(Command& command, const Arg& arg) {
  auto it = command.args.find(arg.name);
  if (it == command.args.end()) {
    if (arg.optional) return {};
    return fail("Fehlendes Argument " + quoted(arg.name) + " für " + command.name);
  }
  const nlohmann::json& value = *it;
  switch (arg.type) {
    case Type::text:
      if (!value.is_string()) return fail("Argument " + quoted(arg.name) + " muss ein Text sein");
      return {};
    case Type::text_list:
      if (!value.is_array())
        return fail("Argument " + quoted(arg.name) + " muss eine Liste von Texten sein");
      for (const auto& item : value) {
        if (!item.is_string())
          return fail("Argument " + quoted(arg.name) + " muss eine Liste von Texten sein");
      }
      return {};
    case Type::edge: {
      static const std::array<std::string_view, 8> edges = {"n",  "s",  "e",  "w",
                                                            "ne", "nw", "se", "sw"};
      if (value.is_string()) {
        for (auto e : edges) {
          if (value.get_ref<const std::string&>() == e) return {};
        }
      }
      return fail("Argument " + quoted(arg.name) + " muss n, s, e, w, ne, nw, se oder sw sein");
    }
    // Accepts 0, 2 or any unsigned value; refuses -1, 1.5 (a float) and "2" (a string).
    case Type::count:
      if (value.is_number_unsigned() ||
          (value.is_number_integer() && value.get<std::int64_t>() >= 0))
        return {};
      return fail("Argument " + quoted(arg.name) + " muss eine ganze Zahl ab 0 sein");
    case Type::dialog_kind:
      if (value.is_string() && (value == "alert" || value == "confirm")) return {};
      return fail("Argument " + quoted(arg.name) + " muss alert oder confirm sein");
    case Type::bytes: {
      // Bytes travel as base64 text: a number array of megabytes costs the page seconds.
      auto bytes =
          value.is_string() ? decode_base64(value.get_ref<const std::string&>()) : std::nullopt;
      if (!bytes) return fail("Argument " + quoted(arg.name) + " muss Base64-Text sein");
      command.bytes = std::move(*bytes);
      // Erasing the text leaves Command::bytes as the only copy, so later code cannot read the
      // undecoded form.
      command.args.erase(arg.name);
      return {};
    }
  }
  // Reached only for a Type value that no case above handles.
  return fail("Ungültiges Argument");
}

}  // namespace

// Expects an argument already checked as text_list; at() throws if the key is absent.
std::vector<std::string> Command::texts(const char* key) const {
  std::vector<std::string> out;
  for (const auto& item : args.at(key)) out.push_back(item.get<std::string>());
  return out;
}

Result<Command> check_command(nlohmann::json message) {
  if (!message.is_object())
    return fail("Ungültige Nachricht: ein Objekt mit „command“ wird erwartet");
  auto name = message.find("command");
  if (name == message.end() || !name->is_string()) {
    return fail("Ungültige Nachricht: „command“ muss ein Text sein");
  }
  Command command;
  command.name = name->get<std::string>();
  const Spec* spec = nullptr;
  // There is no break, but the table's names are unique, so at most one spec matches.
  for (const auto& s : table()) {
    if (s.name == command.name) spec = &s;
  }
  if (!spec) return fail("Unbekannter Befehl: " + command.name);
  command.runs = spec->runs;

  auto args = message.find("args");
  // An absent or null "args" leaves the empty object, so commands without required arguments need
  // no "args" at all.
  if (args != message.end() && !args->is_null()) {
    if (!args->is_object()) return fail("Ungültige Nachricht: „args“ muss ein Objekt sein");
    command.args = std::move(*args);
  }
  for (const auto& arg : spec->args) {
    // The first failing argument, in table order, ends the check with its message.
    if (auto checked = check_arg(command, arg); !checked) return Error{checked.error()};
  }
  return command;
}

Result<Command> parse_command(std::string_view json_text) {
  nlohmann::json message;
  try {
    message = nlohmann::json::parse(json_text);
  } catch (const nlohmann::json::exception&) {
    // A lone surrogate in a page string is the one way to get here.
    return fail("Ungültige Nachricht: kein gültiger Text");
  }
  return check_command(std::move(message));
}

CommandRunner::CommandRunner(DataStore& data, FileCommands& files, SecretStore& secrets)
    : data_(data), files_(files), secrets_(secrets) {}

namespace {

// Maps a successful void result to JSON null and passes errors on.
Result<nlohmann::json> null_or_error(const Result<void>& r) {
  if (!r) return Error{r.error()};
  return nlohmann::json(nullptr);
}

// A missing value (an empty optional) becomes JSON null and a present one becomes a JSON string.
Result<nlohmann::json> text_or_null(Result<std::optional<std::string>> r) {
  if (!r) return Error{r.error()};
  if (!r.value()) return nlohmann::json(nullptr);
  return nlohmann::json(std::move(*r.value()));
}

}  // namespace

// A save counts as numbered only when both page and seq are present. Example: after page-a/3 is on
// disk, page-a/2 and page-a/3 are answered as success without writing, while page-b/1 is written.
// The pair is recorded only after a successful save, so a failed write does not block a retry with
// the same number. Unnumbered saves are always written and leave the recorded pair unchanged.
Result<void> CommandRunner::save_in_order(const Command& c) {
  const bool numbered = c.args.contains("page") && c.args.contains("seq");
  const std::string page = numbered ? c.text("page") : std::string();
  const std::uint64_t seq = numbered ? c.args.at("seq").get<std::uint64_t>() : 0;
  // A newer save of the same page is already on disk: this one was overtaken on its way.
  if (numbered && page == last_page_ && seq <= last_seq_) return {};
  auto saved = data_.save(c.text("data"));
  if (saved && numbered) {
    last_page_ = page;
    last_seq_ = seq;
  }
  return saved;
}

// Data and file commands call done before returning. Secret commands hand done to the secret
// store, which calls it when that store answers.
void CommandRunner::run(const Command& c, Reply done) {
  const std::string& n = c.name;
  if (n == "load_state") return done(text_or_null(data_.load()));
  if (n == "save_state") return done(null_or_error(save_in_order(c)));
  if (n == "data_location") {
    auto r = data_.location();
    if (!r) return done(Error{r.error()});
    return done(nlohmann::json(r.value()));
  }
  if (n == "read_text_file") {
    auto r = files_.read_text(c.text("path"));
    if (!r) return done(Error{r.error()});
    return done(nlohmann::json(std::move(r).value()));
  }
  if (n == "write_text_file")
    return done(null_or_error(files_.write(c.text("path"), c.text("content"))));
  if (n == "write_binary_file") return done(null_or_error(files_.write(c.text("path"), c.bytes)));
  if (n == "secret_get") {
    return secrets_.get(c.text("name"), [done](Result<std::optional<std::string>> r) {
      done(text_or_null(std::move(r)));
    });
  }
  if (n == "secret_set") {
    return secrets_.set(c.text("name"), c.text("value"),
                        [done](Result<void> r) { done(null_or_error(r)); });
  }
  if (n == "secret_delete") {
    return secrets_.remove(c.text("name"), [done](Result<void> r) { done(null_or_error(r)); });
  }
  // Window-side commands and any other name that reaches this point are answered with an error,
  // not run.
  done(fail("Befehl " + n + " läuft nicht auf dem Befehlsthread"));
}

}  // namespace kestrel
