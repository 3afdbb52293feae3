#pragma once
// The handler the shell is given for the page's own command calls.
#include <functional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tes::shell {

// Answers one call exactly once: the compact JSON text of the result, or the bare error text.
// May be called from any thread; the shell delivers the answer on the main thread.
using CommandAnswer = std::function<void(Result<std::string>)>;

// Given the command name and the JSON text of its argument object. Returns false when the name
// is not a command (the answer is then not called and the shell rejects the call).
using CommandHandler = std::function<bool(std::string_view name, std::string_view args_json, CommandAnswer answer)>;

// The shell's refusal of a name that no handler knows.
std::string command_not_found(std::string_view name);

}  // namespace tes::shell
