/*
 * Both decoders share one left-to-right pass and differ only at a malformed escape: one keeps the
 * "%" as text, the other gives up. Decoded bytes are not scanned again, so "%2541" becomes "%41".
 */
#include "util/percent.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tes {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes into `out`; false at the first malformed escape when `strict`.
bool decode(std::string_view text, bool strict, std::string& out) {
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Both digits must lie inside the text: in "a%4" the "%" is at 1 and 1 + 2 is not below 3,
      // so the escape counts as malformed.
      int hi = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
      int lo = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
      if (strict) return false;
    }
    out.push_back(text[i]);
  }
  return true;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  decode(text, false, out);
  return out;
}

std::optional<std::string> percent_decode_strict(std::string_view text) {
  std::string out;
  if (!decode(text, true, out)) return std::nullopt;
  return out;
}

}  // namespace tes
