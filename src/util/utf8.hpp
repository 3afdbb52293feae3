#pragma once
// UTF-8 checks for bytes that come from outside: URLs, files, database columns.
#include <optional>
#include <string>
#include <string_view>

namespace tes {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool is_utf8(std::string_view bytes);

// What is wrong with the first ill-formed sequence: "invalid utf-8 sequence of 1 bytes from
// index 3", or "incomplete utf-8 byte sequence from index 3" when the bytes end inside a
// sequence; nothing for valid UTF-8.
std::optional<std::string> utf8_error(std::string_view bytes);

// UTF-8 decoding that puts U+FFFD in place of each maximal invalid subsequence; the
// answer equals the input exactly when the input is valid UTF-8.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tes
