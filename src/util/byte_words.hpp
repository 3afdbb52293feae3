#pragma once
// Eight bytes of a string at once: scans of text (UTF-8 checks, the JSON reader and writer)
// step over runs of plain bytes a word at a time and look at single bytes only where a word
// holds one that needs it.
#include <cstdint>

namespace tes::byte_words {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHigh = 0x8080808080808080u;

// Whether any byte of `word` is below `limit` (at most 0x80); exact for the word as a whole.
constexpr bool any_below(std::uint64_t word, std::uint64_t limit) {
  return ((word - kOnes * limit) & ~word & kHigh) != 0;
}

constexpr bool any_equal(std::uint64_t word, unsigned char byte) { return any_below(word ^ (kOnes * byte), 1); }

// Whether any byte must be escaped in JSON text: a control byte, '"' or '\\'.
constexpr bool any_to_escape(std::uint64_t word) {
  return any_below(word, 0x20) || any_equal(word, '"') || any_equal(word, '\\');
}

// Whether any byte is not ASCII (a byte of a multi-byte UTF-8 sequence).
constexpr bool any_high(std::uint64_t word) { return (word & kHigh) != 0; }

// Whether any byte must be escaped or is not ASCII.
constexpr bool any_not_plain_ascii(std::uint64_t word) { return any_high(word) || any_to_escape(word); }

}  // namespace tes::byte_words
