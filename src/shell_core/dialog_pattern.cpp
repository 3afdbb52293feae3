/*
 * Builds case-insensitive globs for file dialogs.
 */
#include "shell_core/dialog_pattern.hpp"

#include <cctype>
#include <string>
#include <string_view>

namespace tes::shell {

std::string dialog_pattern(std::string_view extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  // The ctype functions need an unsigned char, as negative values are undefined. Digits pass
  // unchanged: "mp3" gives "*.[mM][pP]3".
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

}  // namespace tes::shell
