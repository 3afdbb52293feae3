#pragma once
// An HTTP/2 client (prior knowledge, over a plain socket) that keeps requests unfinished: each
// stream sends its head and up to a given number of body bytes, and its end only when asked.
// Everything the client sends before it reads goes out under the protocol's default windows,
// as a client that does not wait for the server's settings would send it. It records how the
// server answers or resets each stream.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "support/http_client.hpp"

struct nghttp2_session;

namespace tes::test {

class H2Holder {
 public:
  struct Stream {
    std::size_t offered = 0;  // body bytes it may send
    std::size_t sent = 0;
    bool end = false;  // ends the request once `offered` is sent
    int status = 0;
    std::optional<std::uint32_t> reset;  // the error code of the server's RST_STREAM
    bool closed = false;
  };

  explicit H2Holder(std::uint16_t port);
  ~H2Holder();
  H2Holder(const H2Holder&) = delete;
  H2Holder& operator=(const H2Holder&) = delete;

  // Opens a stream for the request (its body is ignored); its id, or a negative number.
  std::int32_t open(const ClientRequest& request, std::size_t body_bytes, bool end);
  // Sends what it may, reads what comes, for `time` or until the connection ends; false once
  // it has ended.
  bool pump(std::chrono::milliseconds time);
  const Stream& stream(std::int32_t id) const { return streams_.at(id); }
  const std::map<std::int32_t, Stream>& streams() const { return streams_; }
  bool ended() const { return ended_; }

  // For nghttp2's callbacks.
  std::map<std::int32_t, Stream> streams_;
  bool ended_ = false;

 private:
  int fd_ = -1;
  std::uint16_t port_;
  nghttp2_session* session_ = nullptr;
};

}  // namespace tes::test
