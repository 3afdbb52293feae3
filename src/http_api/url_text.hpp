#pragma once
// Percent-decoding of URL parts (path segments, query values).
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tes::http_api {

// Replaces each "%XY" (two hex digits) by its byte; a "%" without two hex digits after it
// stays as it is, and "+" stays "+".
std::string percent_decode(std::string_view text);
// Whether the bytes are well-formed UTF-8.
bool is_utf8(std::string_view bytes);

}  // namespace tes::http_api
