/*
 * Checks how a Range header and a file size become a whole answer, a partial one with inclusive
 * first and last positions, or an unsatisfiable one.
 */
#include "shell_core/byte_range.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tes::shell {
namespace {

TEST(ByteRange, ResolvesOneRangeAgainstTheFileSize) {
  struct Case {
    std::optional<std::string_view> header;
    std::uint64_t size;
    RangeKind kind;
    std::uint64_t first, last;
  };
  // A malformed header is ignored, while a well-formed one that selects no byte is unsatisfiable.
  // A suffix counts from the end: the last 5 of 100 bytes are 95 to 99, and one longer than the
  // file gives all of it, still as a partial answer.
  const Case cases[] = {
      {std::nullopt, 100, RangeKind::Whole, 0, 0},
      {"bytes=0-9", 100, RangeKind::Partial, 0, 9},
      {"bytes=10-", 100, RangeKind::Partial, 10, 99},
      {"bytes=90-500", 100, RangeKind::Partial, 90, 99},  // end clipped to the file
      {"bytes=-5", 100, RangeKind::Partial, 95, 99},      // the last 5 bytes
      {"bytes=-500", 100, RangeKind::Partial, 0, 99},
      {"bytes=99-99", 100, RangeKind::Partial, 99, 99},
      {"bytes=100-", 100, RangeKind::Unsatisfiable, 0, 0},
      {"bytes=0-", 0, RangeKind::Unsatisfiable, 0, 0},
      {"bytes=-0", 100, RangeKind::Unsatisfiable, 0, 0},
      {"bytes=5-2", 100, RangeKind::Whole, 0, 0},      // malformed: the whole file
      {"bytes=0-1,5-6", 100, RangeKind::Whole, 0, 0},  // several ranges: the whole file
      {"items=0-1", 100, RangeKind::Whole, 0, 0},
      {"bytes=a-b", 100, RangeKind::Whole, 0, 0},
      {"bytes=-", 100, RangeKind::Whole, 0, 0},
  };
  for (auto& c : cases) {
    auto got = resolve_range(c.header, c.size);
    auto label = std::string(c.header.value_or("(none)"));
    EXPECT_EQ(got.kind, c.kind) << label;
    // The positions have a meaning only for a partial answer; in the other rows the zeros are
    // fillers.
    if (c.kind == RangeKind::Partial) {
      EXPECT_EQ(got.range.first, c.first) << label;
      EXPECT_EQ(got.range.last, c.last) << label;
    }
  }
}

}  // namespace
}  // namespace tes::shell
