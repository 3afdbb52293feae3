#pragma once
// Token checks shared by the local API guard and the session token check.
#include <optional>
#include <string>
#include <string_view>

namespace tes::http_api {

// Every byte is tab or 32 to 126.
bool is_visible_text(std::string_view value);
// The token of an `authorization` value that counts: visible text whose first 7 bytes are
// exactly "Bearer " (the rest, unchanged); nothing for a missing or other value.
std::optional<std::string_view> bearer_token(const std::string* authorization);
// Equal length, then the OR of the XOR of every byte pair over the whole length is zero:
// the time depends only on the length.
bool tokens_match(std::string_view presented, std::string_view expected);

}  // namespace tes::http_api
