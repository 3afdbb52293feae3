/*
 * Resolves a Range header against a file size into inclusive offsets. Headers it can't parse fall
 * back to the whole file; well-formed ranges outside the file are unsatisfiable.
 */
#include "shell_core/byte_range.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace tes::shell {
namespace {

// All characters must be digits: signs, trailing text and values beyond 64 bits give nothing.
std::optional<std::uint64_t> number(std::string_view s) {
  std::uint64_t v = 0;
  if (s.empty()) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

RangeAnswer resolve_range(std::optional<std::string_view> header, std::uint64_t size) {
  if (!header) return {};
  auto spec = trim(*header);
  if (spec.substr(0, 6) != "bytes=") return {};
  spec = trim(spec.substr(6));
  // Several ranges are answered with the whole file.
  if (spec.find(',') != std::string_view::npos) return {};
  auto dash = spec.find('-');
  if (dash == std::string_view::npos) return {};
  auto a = trim(spec.substr(0, dash)), b = trim(spec.substr(dash + 1));
  if (a.empty()) {
    // Suffix form: the last n bytes.
    auto n = number(b);
    if (!n) return {};
    if (*n == 0 || size == 0) return {RangeKind::Unsatisfiable, {}};
    // A suffix longer than the file is cut: the last 500 of 100 bytes give 0 to 99.
    std::uint64_t len = *n < size ? *n : size;
    return {RangeKind::Partial, {size - len, size - 1}};
  }
  auto first = number(a);
  if (!first) return {};
  std::optional<std::uint64_t> last;
  if (!b.empty()) {
    last = number(b);
    if (!last || *last < *first) return {};
  }
  // An empty file always ends here, so `size - 1` below can't wrap.
  if (*first >= size) return {RangeKind::Unsatisfiable, {}};
  // For 1000 bytes, "900-" and "900-5000" both give 900 to 999.
  std::uint64_t end = last && *last < size ? *last : size - 1;
  return {RangeKind::Partial, {*first, end}};
}

}  // namespace tes::shell
