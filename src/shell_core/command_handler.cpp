/*
 * Answers the commands built into the shell and words the error for unknown ones.
 */
#include "shell_core/command_handler.hpp"

#include "shell_core/build_info.hpp"

namespace tes::shell {

std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

// False means `answer` was not called and the name is still unhandled.
bool builtin_dispatch(std::string_view name, std::string_view, const CommandAnswer& answer) {
  if (name == "get_build_info") {
    answer(build_info_json());
    return true;
  }
  return false;
}

}  // namespace tes::shell
