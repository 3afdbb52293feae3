/*
 * Joins a working folder and its arguments with bars into one NUL-ended message, and takes such a
 * message apart again in the same order.
 */
#include "shell_core/handover.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tes::shell {

std::string format_handover(std::string_view cwd, const std::vector<std::string>& args) {
  std::string out(cwd);
  for (auto& a : args) {
    out += '|';
    out += a;
  }
  out += '\0';
  return out;
}

Handover parse_handover(std::string_view bytes) {
  if (auto nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  Handover h;
  bool first = true;
  std::size_t start = 0;
  while (true) {
    auto bar = bytes.find('|', start);
    auto part = std::string(bytes.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (first) h.cwd = std::move(part);
    else h.args.push_back(std::move(part));
    first = false;
    // The part is stored before this test, so empty input still gives an empty cwd with no
    // arguments, and "/a|" gives cwd "/a" and one empty argument.
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return h;
}

}  // namespace tes::shell
