#pragma once
// The single-instance hand-over: a second start's working folder and arguments.
#include <string>
#include <string_view>
#include <vector>

namespace tes::shell {

struct Handover {
  std::string cwd;
  std::vector<std::string> args;
};

// "cwd|arg0|arg1…" and a closing NUL byte (counted in the length).
std::string format_handover(std::string_view cwd, const std::vector<std::string>& args);
// Reads up to the first NUL and splits at every "|": the first part is the working folder.
Handover parse_handover(std::string_view bytes);

}  // namespace tes::shell
