#pragma once
// HTTP/2 written by hand: frames as bytes, header blocks in HPACK's literal and indexed forms,
// and the frames a server sends read back (header blocks decoded), for clients that do what
// no well-behaved client library would.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tes::test {

namespace h2 {

enum Type : std::uint8_t {
  kData = 0,
  kHeaders = 1,
  kRstStream = 3,
  kSettings = 4,
  kGoaway = 7,
  kWindowUpdate = 8,
  kContinuation = 9
};
enum Flag : std::uint8_t { kEndStream = 1, kAck = 1, kEndHeaders = 4 };

// One frame: its 9-byte head and the payload.
std::string frame(std::uint8_t type, std::uint8_t flags, std::uint32_t stream, std::string_view payload);
// The connection preface and a SETTINGS frame with the given (identifier, value) pairs.
std::string preface(const std::vector<std::pair<std::uint16_t, std::uint32_t>>& settings = {});
std::string rst_stream(std::uint32_t stream, std::uint32_t code);

// HPACK: an integer with an `prefix`-bit prefix whose other bits are `first`.
std::string integer(std::uint8_t first, int prefix, std::size_t value);
// A field as a literal with a new name, put into the dynamic table (`indexed`) or not.
std::string literal(std::string_view name, std::string_view value, bool indexed = false);
// A field by its index in the static or dynamic table.
std::string indexed(std::size_t index);
// ":method", ":scheme" "http", ":path" and ":authority" as literals that are not indexed.
std::string request_fields(std::string_view method, std::string_view path, std::uint16_t port);

}  // namespace h2

// The frames a server sends on one connection, read with a decoder of their header blocks.
class H2Reader {
 public:
  struct Frame {
    std::uint8_t type = 0;
    std::uint8_t flags = 0;
    std::uint32_t stream = 0;
    std::string payload;
    std::vector<std::pair<std::string, std::string>> fields;  // of a HEADERS frame
    std::uint32_t code() const;                               // of RST_STREAM and GOAWAY
  };
  explicit H2Reader(int fd);
  ~H2Reader();
  H2Reader(const H2Reader&) = delete;
  H2Reader& operator=(const H2Reader&) = delete;
  // The next frame within `wait`; nothing at the time-out or once the connection ends (`ended`).
  std::optional<Frame> next(std::chrono::milliseconds wait);
  bool ended() const { return ended_; }

 private:
  int fd_;
  std::string buffer_;
  bool ended_ = false;
  void* inflater_ = nullptr;
};

// The answer's status of `stream` among `fields`, or 0.
int status_of(const H2Reader::Frame& frame);

}  // namespace tes::test
