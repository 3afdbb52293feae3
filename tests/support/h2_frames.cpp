/*
 * Builds HTTP/2 frames and HPACK fields byte by byte, and reads a server's frames back from a
 * socket. The builders return plain strings, so a client can join, cut or reorder them before
 * sending. The reader collects bytes until a whole frame is there, and decodes HEADERS payloads
 * with one inflater for the connection, since HPACK's dynamic table carries over from block to
 * block.
 */
#include "support/h2_frames.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <nghttp2/nghttp2.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tes::test {

namespace h2 {

namespace {
void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}
}  // namespace

// Numbers go out with the high byte first, the length in three bytes: a payload of 300 bytes
// starts the frame with 0, 1, 44. The stream's top bit is reserved and is cleared.
std::string frame(std::uint8_t type, std::uint8_t flags, std::uint32_t stream, std::string_view payload) {
  std::string out;
  out.reserve(9 + payload.size());
  const auto n = static_cast<std::uint32_t>(payload.size());
  out += static_cast<char>((n >> 16) & 0xff);
  out += static_cast<char>((n >> 8) & 0xff);
  out += static_cast<char>(n & 0xff);
  out += static_cast<char>(type);
  out += static_cast<char>(flags);
  put32(out, stream & 0x7fffffffu);
  out.append(payload);
  return out;
}

std::string preface(const std::vector<std::pair<std::uint16_t, std::uint32_t>>& settings) {
  std::string payload;
  // Each setting takes six bytes, two for the identifier and four for the value. An empty list
  // still yields a SETTINGS frame, which the protocol demands after the preface text.
  for (auto [id, value] : settings) {
    payload += static_cast<char>(id >> 8);
    payload += static_cast<char>(id & 0xff);
    put32(payload, value);
  }
  return "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n" + frame(kSettings, 0, 0, payload);
}

std::string rst_stream(std::uint32_t stream, std::uint32_t code) {
  std::string payload;
  put32(payload, code);
  return frame(kRstStream, 0, stream, payload);
}

// A value below the prefix's maximum fits into the first byte. Otherwise the prefix is filled with
// ones and the rest follows in groups of seven bits, lowest first, with the top bit set on all but
// the last. With a 7-bit prefix, 300 leaves 173 after 127 is taken off, giving 127, 173, 1; the
// value 127 itself gives 127, 0.
std::string integer(std::uint8_t first, int prefix, std::size_t value) {
  const std::size_t most = (1u << prefix) - 1;
  std::string out;
  if (value < most) {
    out += static_cast<char>(first | value);
    return out;
  }
  out += static_cast<char>(first | most);
  value -= most;
  while (value >= 128) {
    out += static_cast<char>((value & 0x7f) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
  return out;
}

std::string literal(std::string_view name, std::string_view value, bool indexed) {
  std::string out(1, indexed ? '\x40' : '\x00');
  // The zero top bit of a length says that the string follows as plain bytes, without Huffman
  // coding.
  out += integer(0, 7, name.size());
  out.append(name);
  out += integer(0, 7, value.size());
  out.append(value);
  return out;
}

std::string indexed(std::size_t index) { return integer(0x80, 7, index); }

std::string request_fields(std::string_view method, std::string_view path, std::uint16_t port) {
  return literal(":method", method) + literal(":scheme", "http") + literal(":path", path) +
         literal(":authority", "127.0.0.1:" + std::to_string(port));
}

}  // namespace h2

std::uint32_t H2Reader::Frame::code() const {
  // GOAWAY carries the last stream's number in its first four bytes, ahead of the error code. A
  // payload too short for a code gives 0, which is also the code for no error.
  const std::size_t at = type == h2::kGoaway ? 4 : 0;
  if (payload.size() < at + 4) return 0;
  std::uint32_t v = 0;
  for (std::size_t i = at; i < at + 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(payload[i]);
  return v;
}

H2Reader::H2Reader(int fd) : fd_(fd) {
  nghttp2_hd_inflater* inflater = nullptr;
  nghttp2_hd_inflate_new(&inflater);
  inflater_ = inflater;
}

H2Reader::~H2Reader() { nghttp2_hd_inflate_del(static_cast<nghttp2_hd_inflater*>(inflater_)); }

// Whole frames in the buffer are handed out before the end or the time is looked at, so frames
// that came just before the server closed are still returned.
std::optional<H2Reader::Frame> H2Reader::next(std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (buffer_.size() >= 9) {
      // The casts to unsigned keep bytes from 0x80 up from being sign-extended where char is
      // signed.
      const std::size_t n = (static_cast<std::size_t>(static_cast<std::uint8_t>(buffer_[0])) << 16) |
                            (static_cast<std::size_t>(static_cast<std::uint8_t>(buffer_[1])) << 8) |
                            static_cast<std::uint8_t>(buffer_[2]);
      if (buffer_.size() >= 9 + n) {
        Frame f;
        f.type = static_cast<std::uint8_t>(buffer_[3]);
        f.flags = static_cast<std::uint8_t>(buffer_[4]);
        for (int i = 5; i < 9; ++i) f.stream = (f.stream << 8) | static_cast<std::uint8_t>(buffer_[i]);
        f.stream &= 0x7fffffffu;
        f.payload = buffer_.substr(9, n);
        buffer_.erase(0, 9 + n);
        if (f.type == h2::kHeaders) {
          // The server sends neither padding nor priority, and each block in one frame.
          auto* in = reinterpret_cast<const uint8_t*>(f.payload.data());
          std::size_t left = f.payload.size();
          for (;;) {
            nghttp2_nv nv;
            int flags = 0;
            // Yields at most one field per call, hence the loop. The final 1 says the input holds
            // the whole block.
            auto used = nghttp2_hd_inflate_hd2(static_cast<nghttp2_hd_inflater*>(inflater_), &nv, &flags, in, left, 1);
            // A decoding error still returns the frame, with the fields read up to there.
            if (used < 0) break;
            in += used;
            left -= static_cast<std::size_t>(used);
            if (flags & NGHTTP2_HD_INFLATE_EMIT)
              f.fields.emplace_back(std::string(reinterpret_cast<char*>(nv.name), nv.namelen),
                                    std::string(reinterpret_cast<char*>(nv.value), nv.valuelen));
            if (flags & NGHTTP2_HD_INFLATE_FINAL) {
              // Readies the inflater for the next block while keeping its dynamic table.
              nghttp2_hd_inflate_end_headers(static_cast<nghttp2_hd_inflater*>(inflater_));
              break;
            }
            if (used == 0 && left == 0) break;
          }
        }
        return f;
      }
    }
    if (ended_) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    // A time-out or an interrupted wait goes back to the deadline check above.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char in[65536];
    auto got = ::recv(fd_, in, sizeof in, 0);
    if (got <= 0) {
      ended_ = true;
      continue;
    }
    buffer_.append(in, static_cast<std::size_t>(got));
  }
}

int status_of(const H2Reader::Frame& frame) {
  for (auto& [name, value] : frame.fields)
    if (name == ":status") return std::stoi(value);
  return 0;
}

}  // namespace tes::test
