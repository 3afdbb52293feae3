// Random bytes from getrandom(2); UUIDs and hex ids built from them.
#include "util/random.hpp"

#include <sys/random.h>
#include <sys/types.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <span>
#include <string>

#include "util/file_write.hpp"
#include "util/panic.hpp"

namespace tes {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_hex(std::string& out, unsigned char byte) {
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

void random_bytes(std::span<unsigned char> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // getrandom may fill less than was asked, so each turn continues after the bytes already done;
    // flags of 0 let it block until the kernel's source is ready.
    const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Panic("random source failed: " + os_error_text(errno));
    }
    done += static_cast<std::size_t>(n);
  }
}

std::string new_uuid_v4() {
  std::array<unsigned char, 16> b;
  random_bytes(b);
  // The low four bits stay random under a fixed high digit: 0xAB becomes 0x4B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  // The top two bits become 10, so this byte's first digit is 8, 9, a or b: 0xFF becomes 0xBF.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Hyphens before these bytes group the digits 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    append_hex(out, b[i]);
  }
  return out;
}

// Unlike the UUID, no bits are fixed, so any prefix is fully random too.
std::string random_hex_id() {
  std::array<unsigned char, 16> b;
  random_bytes(b);
  std::string out;
  out.reserve(32);
  for (unsigned char byte : b) append_hex(out, byte);
  return out;
}

}  // namespace tes
