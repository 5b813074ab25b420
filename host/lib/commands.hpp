// The command table of the page channel: every message is checked against it
// (known name, every argument present with the right type) before any
// command code runs.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "datastore.hpp"
#include "files.hpp"
#include "result.hpp"
#include "secrets.hpp"

namespace kestrel {

// Data, secret and file commands run one at a time on the command worker;
// window and dialog operations run on the window's thread.
enum class Runs { on_worker, on_window };

struct Command {
  std::string name;
  Runs runs = Runs::on_worker;
  // The message's arguments, checked against the table. Byte lists are moved
  // out into `bytes` (one char per byte) and removed from here.
  nlohmann::json args = nlohmann::json::object();
  std::string bytes;

  const std::string& text(const char* key) const {
    return args.at(key).get_ref<const std::string&>();
  }
  std::vector<std::string> texts(const char* key) const;
};

// Checks a message of the form {"command": "...", "args": {...}}.
Result<Command> check_command(nlohmann::json message);
// The same for the message as JSON text.
Result<Command> parse_command(std::string_view json_text);

using Reply = std::function<void(Result<nlohmann::json>)>;

// Runs the commands that belong on the worker. `done` is called exactly once,
// possibly later (secrets), on the calling thread's main context.
class CommandRunner {
 public:
  CommandRunner(DataStore& data, FileCommands& files, SecretStore& secrets);
  void run(const Command& command, Reply done);

 private:
  Result<void> save_in_order(const Command& command);

  DataStore& data_;
  FileCommands& files_;
  SecretStore& secrets_;
  // The newest numbered save written: its page load and number.
  std::string last_page_;
  std::uint64_t last_seq_ = 0;
};

}  // namespace kestrel
