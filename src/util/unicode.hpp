#pragma once
// Unicode text operations on UTF-8 (ICU character data): full lower-casing, the alphabetic
// and numeric character classes, and white-space trimming.
#include <string>
#include <string_view>

namespace tes {

// The default full lower-case mapping of the whole text (one character may become several;
// a capital sigma becomes "ς" where it ends a word, "σ" elsewhere). Ill-formed UTF-8
// sequences become U+FFFD.
std::string unicode_to_lower(std::string_view text);

// The Unicode property Alphabetic.
bool is_unicode_alphabetic(char32_t c);
// The general categories Nd, Nl and No.
bool is_unicode_numeric(char32_t c);

// The text without leading and trailing characters of the Unicode property White_Space;
// the bytes in between are kept as they are.
std::string trim_unicode_whitespace(std::string_view text);

}  // namespace tes
