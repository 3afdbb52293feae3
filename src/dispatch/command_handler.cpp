/*
 * Words the refusal for a call whose name matches no command.
 */
#include "dispatch/command_handler.hpp"

#include <string>
#include <string_view>

namespace tes::shell {

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace tes::shell
