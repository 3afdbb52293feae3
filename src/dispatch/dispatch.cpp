/*
 * Looks a call up by name in a table built once, runs its row and passes the JSON or error text to
 * the caller's answer. A row marked off_window runs inside a blocking task; the others run on the
 * calling thread, where a background row reads its parameters and hands the answer on to its body.
 * The text builders word the failures that the parameter readers report. An exception thrown while
 * a row runs becomes an error answer through hard_failure_text.
 */
#include "dispatch/dispatch.hpp"

#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/crash_log.hpp"
#include "app/data_folder.hpp"
#include "app/event_sink.hpp"
#include "dispatch/command_handler.hpp"
#include "dispatch/command_row.hpp"
#include "json/reader.hpp"
#include "net/runtime.hpp"
#include "util/panic.hpp"
#include "util/result.hpp"

namespace tes::dispatch {

// Key first, then command: the reverse of missing_key_text and bytes_payload_text. All are string
// views, so a swap still compiles. A delete_node call without its id gives "invalid args `id` for
// command `delete_node`: command delete_node missing required key id".
std::string wrap_argument_error(std::string_view key, std::string_view command, std::string_view inner) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(inner);
}

std::string missing_key_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

std::string state_not_managed_text(std::string_view key, std::string_view command) {
  return "state not managed for field `" + std::string(key) + "` on command `" + std::string(command) +
         "`. You must call `.manage()` before using this command";
}

std::string not_available_text(std::string_view command) {
  return "The command " + std::string(command) + " is not available in this build yet.";
}

EventSink& dropped_events() {
  struct Dropped final : EventSink {
    void emit(std::string_view, std::string) override {}
  };
  static Dropped sink;
  return sink;
}

namespace {

std::vector<CommandRow> build_table() {
  std::vector<CommandRow> rows;
  rows.reserve(86);
  add_graph_rows(rows);
  add_workspace_rows(rows);
  return rows;
}

}  // namespace

std::string hard_failure_text(const std::exception_ptr& failure) {
  Panic panic = panic_from_exception(failure);
  if (auto data = data_folder_path()) write_crash_log(*data / "logs" / "crash.log", panic);
  return panic.text();
}

std::span<const CommandRow> command_table() {
  // Built on first use and never changed afterwards, so the row pointers given out by find_command
  // stay valid.
  static const std::vector<CommandRow> rows = build_table();
  return rows;
}

const CommandRow* find_command(std::string_view name) {
  for (const auto& row : command_table())
    if (row.name.size() == name.size() && row.name == name) return &row;
  return nullptr;
}

namespace {

// Reads the arguments and runs the row; false when a background command answers by itself.
bool run_row(const CommandRow& row, std::string_view args_json, const DispatchContext& context,
             const shell::CommandAnswer& answer) {
  // Free values inside the arguments keep their keys in order, as the records expect.
  auto parsed = json::parse_value(args_json);
  // The call points into `parsed`, so a body must not keep it past this function. With a null
  // payload each argument fails, even an optional one, while a row that takes just states still
  // runs.
  Call call{row.name, parsed ? &*parsed : nullptr, &context};
  Result<std::string> result;
  try {
    // A background command answers by itself, once its task ends.
    if (row.start) return row.start(call, answer), true;
    result = row.handle(call);
  } catch (...) {
    result = fail(hard_failure_text(std::current_exception()));
  }
  // Kept outside the try: an exception from the answer itself must not lead to a second answer.
  answer(std::move(result));
  return true;
}

}  // namespace

bool dispatch_command(std::string_view name, std::string_view args_json, const DispatchContext& context,
                      const shell::CommandAnswer& answer) {
  const CommandRow* row = find_command(name);
  if (!row) return false;
  if (row->off_window) {
    // The argument text is copied because its view may end with this call. The context is copied
    // too, but it holds plain pointers, so the states and events must outlive the task.
    net::run_blocking([row, args = std::string(args_json), context, answer] { run_row(*row, args, context, answer); });
    return true;
  }
  return run_row(*row, args_json, context, answer);
}

}  // namespace tes::dispatch
