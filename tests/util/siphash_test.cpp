/*
 * Checks a streaming 64-bit SipHash in three ways: against fixed vectors, against OpenSSL's MAC
 * over many lengths, and against itself when the same bytes arrive in different pieces. The
 * helpers build a counting message and hash it in one write, which gives the reference value for
 * the split and integer writes. The content hasher is held to the 1-3 round variant with a zero
 * key.
 */
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/siphash.hpp"

namespace {

using tes::SipHasher;

// Byte i holds the value i, so a dropped or swapped byte changes the message; the lengths used
// here stay below 256, where values would start to repeat.
std::vector<unsigned char> counting_bytes(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i);
  return bytes;
}

// The reference key 00 01 .. 0f as two little-endian words.
constexpr std::uint64_t kRefK0 = 0x0706050403020100ULL;
constexpr std::uint64_t kRefK1 = 0x0f0e0d0c0b0a0908ULL;

std::uint64_t hash_all(std::uint64_t k0, std::uint64_t k1, int c, int d, std::span<const unsigned char> bytes) {
  SipHasher h(k0, k1, c, d);
  h.write(bytes);
  return h.finish();
}

// An independent SipHash: OpenSSL's MAC with the given round counts.
std::uint64_t openssl_siphash(std::uint64_t k0, std::uint64_t k1, unsigned c, unsigned d,
                              std::span<const unsigned char> bytes) {
  // The key goes to OpenSSL as bytes, low byte of each word first, so kRefK0 and kRefK1 become 00
  // 01 up to 0f.
  unsigned char key[16];
  for (int i = 0; i < 8; ++i) {
    key[i] = static_cast<unsigned char>(k0 >> (8 * i));
    key[8 + i] = static_cast<unsigned char>(k1 >> (8 * i));
  }
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  // OpenSSL's SipHash gives 16 bytes unless told otherwise, and the 16-byte form is a different
  // hash, not a longer one.
  size_t size = 8;
  // The parameters hold pointers to size, c and d, so these must stay alive until the init call
  // has read them.
  OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
                         OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c),
                         OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d), OSSL_PARAM_construct_end()};
  unsigned char out[8] = {};
  size_t out_len = 0;
  EXPECT_EQ(EVP_MAC_init(ctx, key, sizeof key, params), 1);
  EXPECT_EQ(EVP_MAC_update(ctx, bytes.data(), bytes.size()), 1);
  EXPECT_EQ(EVP_MAC_final(ctx, out, &out_len, sizeof out), 1);
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);
  std::uint64_t value = 0;
  // Reads the tag low byte first, which turns it into the integer that finish() returns.
  for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(out[i]) << (8 * i);
  return value;
}

TEST(SipHash, PublishedSipHash24Vectors) {
  // From the reference implementation's vector table: key 00..0f, message 00..(n-1).
  struct Case {
    std::size_t length;
    std::uint64_t hash;
  } cases[] = {
      {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL},  {2, 0x0d6c8009d9a94f5aULL},  {7, 0xab0200f58b01d137ULL},
      {8, 0x93f5f5799a932462ULL}, {15, 0xa129ca6149be45e5ULL}, {63, 0x958a324ceb064572ULL},
  };
  for (const auto& c : cases) EXPECT_EQ(hash_all(kRefK0, kRefK1, 2, 4, counting_bytes(c.length)), c.hash) << c.length;
}

// Lengths 0 to 63 pair every tail of 0 to 7 bytes with zero to seven full 8-byte words.
TEST(SipHash, MatchesOpenSslForEveryLengthAndRoundCount) {
  for (auto [c, d] : {std::pair{2, 4}, std::pair{1, 3}})
    for (auto [k0, k1] : {std::pair{kRefK0, kRefK1}, std::pair{std::uint64_t{0}, std::uint64_t{0}}})
      for (std::size_t n = 0; n < 64; ++n) {
        const auto bytes = counting_bytes(n);
        EXPECT_EQ(hash_all(k0, k1, c, d, bytes), openssl_siphash(k0, k1, c, d, bytes))
            << "SipHash-" << c << "-" << d << " length " << n;
      }
}

TEST(SipHash, ContentHasherKnownValues) {
  // SipHash-1-3 with zero keys, as computed by CPython 3.11's bytes hash:
  //   PYTHONHASHSEED=0 python3 -c "print(hex(hash(b'abc') & (2**64-1)))"
  struct Case {
    std::string bytes;
    std::uint64_t hash;
  } cases[] = {
      {"a", 0x407448d2b89b1813ULL},        {"abc", 0xc03bc3a0042630f2ULL},
      {"abc\xff", 0xef09e0f4895a251dULL},  {"\xff", 0x30406ea523c53defULL},
      {"01234567", 0xda3dcedf84ea6cc6ULL}, {"0123456789abcdef0123", 0x560ed5360a9a319aULL},
  };
  for (const auto& c : cases) {
    auto h = tes::content_hasher();
    h.write(c.bytes);
    EXPECT_EQ(h.finish(), c.hash) << c.bytes;
  }
  auto all = tes::content_hasher();
  all.write(counting_bytes(64));
  EXPECT_EQ(all.finish(), 0x75e05fd5bbc870c6ULL);
}

TEST(SipHash, TextsAreClosedByTheirOwnFfByte) {
  // The order of the calls matters: each text goes in followed by its own ff byte, so moving a
  // character across a boundary changes the hash.
  auto text_hash = [](std::string_view a, std::string_view b, std::string_view c) {
    auto h = tes::content_hasher();
    h.write_str(a);
    h.write_str(b);
    h.write_str(c);
    return h.finish();
  };
  // Python: hash(b'm\xfft\xff\xff') and hash(b'm\xff\xfft\xff')
  EXPECT_EQ(text_hash("m", "t", ""), 0x1d9cee3fbd047f3eULL);
  EXPECT_EQ(text_hash("m", "", "t"), 0x5e4e07956c8e0116ULL);
  // One text "abc" must equal the raw bytes "abc\xff", whose hash stands in the table of the test
  // above.
  auto single = tes::content_hasher();
  single.write_str("abc");
  EXPECT_EQ(single.finish(), 0xef09e0f4895a251dULL);
}

TEST(SipHash, SplitWritesEqualOneWrite) {
  const auto bytes = counting_bytes(40);
  const std::uint64_t whole = hash_all(0, 0, 1, 3, bytes);
  // Cuts at 0, 3, 6 up to 39 fall both on and inside 8-byte words, so bytes held over from the
  // first write must join those of the second.
  for (std::size_t cut = 0; cut <= bytes.size(); cut += 3) {
    auto h = tes::content_hasher();
    h.write(std::span(bytes).first(cut));
    h.write(std::span(bytes).subspan(cut));
    EXPECT_EQ(h.finish(), whole) << cut;
  }
  // Integers go in as little-endian bytes; finish() does not end the stream.
  auto ints = tes::content_hasher();
  ints.write_u8(0x00);
  ints.write_u16(0x0201);
  ints.write_u32(0x06050403);
  // Seven bytes are in so far, one short of a full word. The 8-byte integer written next has to
  // complete that word with its 07 byte and leave seven bytes pending.
  const std::uint64_t partial = ints.finish();
  EXPECT_EQ(partial, hash_all(0, 0, 1, 3, counting_bytes(7)));
  ints.write_u64(0x0e0d0c0b0a090807ULL);
  EXPECT_EQ(ints.finish(), hash_all(0, 0, 1, 3, counting_bytes(15)));
}

}  // namespace
