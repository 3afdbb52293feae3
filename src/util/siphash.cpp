// SipHash: 64-bit words, c compression rounds per word, d finalisation rounds.
#include "util/siphash.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace tes {

namespace {

inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = std::rotl(v1, 13);
  v1 ^= v0;
  v0 = std::rotl(v0, 32);
  v2 += v3;
  v3 = std::rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = std::rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = std::rotl(v1, 17);
  v1 ^= v2;
  v2 = std::rotl(v2, 32);
}

// The little-endian 64-bit word at `p`.
inline std::uint64_t load_le64(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
  return word;
}

inline std::uint64_t load_le32(const unsigned char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
  return word;
}

// The little-endian number of the `n` (fewer than 8) bytes at `p`, the missing high bytes zero,
// from two loads that may overlap (or three single bytes), never past the `n` bytes: the many
// short pieces of a streamed text are taken whole, not byte by byte.
inline std::uint64_t load_le_partial(const unsigned char* p, std::size_t n) {
  if (n >= 4) return load_le32(p) | load_le32(p + n - 4) << (8 * (n - 4));
  if (n == 0) return 0;
  return std::uint64_t{p[0]} | std::uint64_t{p[n / 2]} << (8 * (n / 2)) | std::uint64_t{p[n - 1]} << (8 * (n - 1));
}

}  // namespace

SipHasher::SipHasher(std::uint64_t k0, std::uint64_t k1, int c_rounds, int d_rounds)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL),
      c_rounds_(c_rounds),
      d_rounds_(d_rounds) {}

void SipHasher::compress(std::uint64_t m) {
  v3_ ^= m;
  for (int i = 0; i < c_rounds_; ++i) sip_round(v0_, v1_, v2_, v3_);
  v0_ ^= m;
}

void SipHasher::absorb(const unsigned char* p, std::size_t n) {
  length_ += n;
  std::size_t i = 0;
  // The word begun by earlier writes first, then whole words straight from the bytes.
  if (tail_len_ != 0) {
    const std::size_t take = std::min(n, 8 - tail_len_);
    tail_ |= load_le_partial(p, take) << (8 * tail_len_);
    tail_len_ += take;
    if (tail_len_ < 8) return;
    compress(tail_);
    tail_ = 0;
    tail_len_ = 0;
    i = take;
  }
  // The state is kept in locals while the words go through: stored in members, it would be
  // written back after every word, since the bytes might alias it.
  if (i + 8 <= n) {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    const auto words = [&](auto rounds) {
      for (; i + 8 <= n; i += 8) {
        const std::uint64_t m = load_le64(p + i);
        v3 ^= m;
        for (int r = 0; r < rounds(); ++r) sip_round(v0, v1, v2, v3);
        v0 ^= m;
      }
    };
    // The content hashes' one round, unrolled.
    if (c_rounds_ == 1) words([] { return 1; });
    else words([this] { return c_rounds_; });
    v0_ = v0;
    v1_ = v1;
    v2_ = v2;
    v3_ = v3;
  }
  // Fewer than eight bytes are left, and no word is begun.
  tail_ = load_le_partial(p + i, n - i);
  tail_len_ = n - i;
}

void SipHasher::write(std::span<const unsigned char> bytes) { absorb(bytes.data(), bytes.size()); }

void SipHasher::write(std::string_view bytes) {
  absorb(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void SipHasher::write_u8(std::uint8_t value) { absorb(&value, 1); }

void SipHasher::write_u16(std::uint16_t value) {
  const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
  absorb(b, 2);
}

void SipHasher::write_u32(std::uint32_t value) {
  unsigned char b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(value >> (8 * i));
  absorb(b, 4);
}

void SipHasher::write_u64(std::uint64_t value) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(value >> (8 * i));
  absorb(b, 8);
}

void SipHasher::write_str(std::string_view text) {
  write(text);
  write_u8(0xFF);
}

std::uint64_t SipHasher::finish() const {
  SipHasher s = *this;
  const std::uint64_t last = s.tail_ | ((s.length_ & 0xFF) << 56);
  s.compress(last);
  s.v2_ ^= 0xFF;
  for (int i = 0; i < s.d_rounds_; ++i) sip_round(s.v0_, s.v1_, s.v2_, s.v3_);
  return s.v0_ ^ s.v1_ ^ s.v2_ ^ s.v3_;
}

}  // namespace tes
