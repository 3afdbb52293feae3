#include "util/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "util/byte_words.hpp"

namespace tes {

namespace {

// The bytes taken by the sequence at `i`: its whole length when it is well formed, else the
// length of its maximal invalid start (at least 1), with `valid` false.
std::size_t scan(std::string_view in, std::size_t i, bool& valid) {
  const auto lead = static_cast<unsigned char>(in[i]);
  valid = true;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead == 0xE0) {
    length = 3;
    low = 0xA0;
  } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) length = 3;
  else if (lead == 0xED) {
    length = 3;
    high = 0x9F;
  } else if (lead == 0xF0) {
    length = 4;
    low = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
  else if (lead == 0xF4) {
    length = 4;
    high = 0x8F;
  }
  std::size_t j = i + 1;
  for (std::size_t k = 1; k < length && j < in.size(); ++k, ++j) {
    const auto c = static_cast<unsigned char>(in[j]);
    if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) break;
  }
  valid = length != 0 && j - i == length;
  return j - i;
}

// The length of the leading run of ASCII bytes, eight at a time where it can.
std::size_t ascii_prefix(std::string_view in) {
  std::size_t i = 0;
  for (; i + 8 <= in.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, in.data() + i, sizeof word);
    if (byte_words::any_high(word)) break;
  }
  while (i < in.size() && static_cast<unsigned char>(in[i]) < 0x80) ++i;
  return i;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  bool valid = true;
  for (std::size_t i = ascii_prefix(bytes); i < bytes.size() && valid;) i += scan(bytes, i, valid);
  return valid;
}

std::optional<std::string> utf8_error(std::string_view bytes) {
  for (std::size_t i = ascii_prefix(bytes); i < bytes.size();) {
    bool valid = true;
    std::size_t n = scan(bytes, i, valid);
    if (!valid) {
      // A well-formed start cut off by the end of the bytes; a lone byte that starts no
      // sequence is invalid wherever it stands.
      const auto lead = static_cast<unsigned char>(bytes[i]);
      bool starts_sequence = lead >= 0xC2 && lead <= 0xF4;
      if (starts_sequence && i + n == bytes.size())
        return "incomplete utf-8 byte sequence from index " + std::to_string(i);
      return "invalid utf-8 sequence of " + std::to_string(n) + " bytes from index " + std::to_string(i);
    }
    i += n;
  }
  return std::nullopt;
}

std::string utf8_lossy(std::string_view in) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    bool valid = true;
    std::size_t n = scan(in, i, valid);
    if (valid) out.append(in.substr(i, n));
    else out.append(kReplacement);
    i += n;
  }
  return out;
}

}  // namespace tes
