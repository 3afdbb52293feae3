#pragma once
// Streaming SipHash with configurable round counts. Content hashes use SipHash-1-3
// with both keys zero; a text is fed as its bytes followed by one byte 0xFF.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tes {

class SipHasher {
 public:
  SipHasher(std::uint64_t k0, std::uint64_t k1, int c_rounds, int d_rounds);

  void write(std::span<const unsigned char> bytes);
  void write(std::string_view bytes);
  void write_u8(std::uint8_t value);
  // Fixed-width integers are fed as their little-endian bytes.
  void write_u16(std::uint16_t value);
  void write_u32(std::uint32_t value);
  void write_u64(std::uint64_t value);
  void write_i64(std::int64_t value) { write_u64(static_cast<std::uint64_t>(value)); }
  // A text: its bytes, then one byte 0xFF, so "ab","c" and "a","bc" differ.
  void write_str(std::string_view text);

  // The 64-bit result of everything written so far; the hasher may be fed further.
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);
  void absorb(const unsigned char* p, std::size_t n);

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;    // bytes not yet forming a whole word, little-endian
  std::size_t tail_len_ = 0;  // 0..7
  std::uint64_t length_ = 0;  // bytes fed in total
  int c_rounds_, d_rounds_;
};

// SipHash-1-3 with both keys zero: the hasher of the content hashes.
inline SipHasher content_hasher() { return SipHasher(0, 0, 1, 3); }

}  // namespace tes
