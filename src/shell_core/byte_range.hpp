#pragma once
// The Range header of a local-file request (one range of bytes; anything else gets the whole file).
#include <cstdint>
#include <optional>
#include <string_view>

namespace tes::shell {

struct ByteRange {
  std::uint64_t first = 0;  // inclusive
  std::uint64_t last = 0;   // inclusive
};

enum class RangeKind { Whole, Partial, Unsatisfiable };

struct RangeAnswer {
  RangeKind kind = RangeKind::Whole;
  ByteRange range;  // for Partial
};

// `header` is the Range header's value, or nothing when the request has none.
RangeAnswer resolve_range(std::optional<std::string_view> header, std::uint64_t size);

}  // namespace tes::shell
