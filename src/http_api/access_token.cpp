/*
 * Reads a bearer token out of a header value and compares tokens without stopping at the first
 * difference.
 */
#include "http_api/access_token.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tes::http_api {

bool is_visible_text(std::string_view value) {
  for (unsigned char c : value)
    if (c != '\t' && (c < 32 || c > 126)) return false;
  return true;
}

std::optional<std::string_view> bearer_token(const std::string* authorization) {
  if (!authorization) return std::nullopt;
  std::string_view v = *authorization;
  // "Bearer " alone passes and gives an empty token, not nothing.
  if (v.size() < 7 || !is_visible_text(v) || v.substr(0, 7) != "Bearer ") return std::nullopt;
  // The view points into the caller's string, which must outlive it.
  return v.substr(7);
}

bool tokens_match(std::string_view presented, std::string_view expected) {
  if (presented.size() != expected.size()) return false;
  // volatile keeps every update of diff, so the loop cannot be cut short.
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < presented.size(); ++i)
    diff = diff | static_cast<unsigned char>(presented[i] ^ expected[i]);
  return diff == 0;
}

}  // namespace tes::http_api
