#pragma once
// Percent-decoding of URL parts.
#include <optional>
#include <string>
#include <string_view>

namespace tes {

// Replaces each "%XY" (two hex digits) by its byte; a "%" without two hex digits after it
// stays as it is, and "+" stays "+".
std::string percent_decode(std::string_view text);
// As percent_decode, but nothing when any "%" lacks its two hex digits.
std::optional<std::string> percent_decode_strict(std::string_view text);

}  // namespace tes
