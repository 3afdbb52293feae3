/*
 * Copies text while masking token values, consuming the input from the front so each pass searches
 * only what is left.
 */
#include "shell_core/console_mask.hpp"

#include <string>
#include <string_view>

namespace tes::shell {

std::string mask_tokens(std::string_view text) {
  constexpr std::string_view kKey = "token=";
  constexpr std::string_view kEnds = " \t\r\n\"'`&#<>),;";
  std::string out;
  out.reserve(text.size());
  for (;;) {
    auto at = text.find(kKey);
    if (at == std::string_view::npos) break;
    out.append(text.substr(0, at + kKey.size()));
    text.remove_prefix(at + kKey.size());
    auto end = text.find_first_of(kEnds);
    if (end == std::string_view::npos) end = text.size();
    // An empty value gets no stars: "token=&a" stays as it is.
    if (end > 0) out += "***";
    text.remove_prefix(end);
  }
  out.append(text);
  return out;
}

}  // namespace tes::shell
