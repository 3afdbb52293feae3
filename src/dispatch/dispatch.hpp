#pragma once
// The native end of the page's command channel: the table of the 86 commands and
// `dispatch_command`, which finds a command by name, reads its arguments and states and
// answers with the body's compact JSON or its error text.
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "dispatch/command_handler.hpp"
#include "dispatch/command_row.hpp"

namespace tes::dispatch {

// Every command in table order.
std::span<const CommandRow> command_table();

// The row with exactly this name (bytes, case-sensitive), or none.
const CommandRow* find_command(std::string_view name);

// A body that failed hard (its held lock is marked poisoned): the crash is recorded and the
// text its call answers is given back.
std::string hard_failure_text(const std::exception_ptr& failure);

// False when the name is no command: the answer is then not called and the shell refuses
// the call. Otherwise the call is answered exactly once and true is returned: before the
// return, or for a background command later from a thread of the runtime (its arguments and
// states are read before the return). A payload that is not JSON text counts as a raw byte
// body.
bool dispatch_command(std::string_view name, std::string_view args_json, const DispatchContext& context,
                      const shell::CommandAnswer& answer);

}  // namespace tes::dispatch
