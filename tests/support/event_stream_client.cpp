/*
 * Follows a response body while the server is still sending it. The read calls share one loop that
 * pumps the connection until a condition on the body holds, and the two stream classes supply the
 * pump: one takes HTTP/1.1 chunks apart by hand, the other passes the bytes to an nghttp2 session
 * whose callbacks fill in the answer. Both constructors send the request and pump until a status
 * arrives, so a caller gets a stream whose head is in or whose status is still 0.
 */
#include "support/event_stream_client.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nghttp2/nghttp2.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/http_message.hpp"
#include "support/http_client.hpp"

namespace tes::test {

using Clock = std::chrono::steady_clock;

// The condition is tested before the clock, so a body that already satisfies it returns without
// touching the socket. A time-out returns the body as it stands, so the caller has to check the
// content itself.
const std::string& EventStreamClient::read_until(const std::function<bool(const std::string&)>& enough,
                                                 std::chrono::milliseconds timeout) {
  auto until = Clock::now() + timeout;
  while (!ended_ && !enough(answer_.body)) {
    // The remaining time is worked out anew on every round, because one pump may return early with
    // bytes that are not yet enough.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    pump(static_cast<int>(left));
  }
  return answer_.body;
}

const std::string& EventStreamClient::read_size(std::size_t size, std::chrono::milliseconds timeout) {
  return read_until([size](const std::string& body) { return body.size() >= size; }, timeout);
}

// A condition that never holds leaves the time and the end of the stream as the two ways out.
const std::string& EventStreamClient::read_for(std::chrono::milliseconds time) {
  return read_until([](const std::string&) { return false; }, time);
}

namespace {

// Waits up to `wait_ms` for bytes; appends them. False at the end of the connection.
// A small receive buffer, so that a client that stops reading soon holds the server back.
constexpr int kReceiveBuffer = 16 * 1024;

// Makes one read at most. A poll that times out or fails counts as nothing received and returns
// true with `got` false; a false result means recv reported the end or an error.
bool receive(int fd, std::string& into, int wait_ms, bool& got) {
  got = false;
  pollfd p{fd, POLLIN, 0};
  int ready = ::poll(&p, 1, wait_ms);
  if (ready <= 0) return true;
  char chunk[16384];
  auto n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  into.append(chunk, static_cast<std::size_t>(n));
  got = true;
  return true;
}

class Http1Stream : public EventStreamClient {
 public:
  Http1Stream(std::uint16_t port, const ClientRequest& request) : fd_(connect_loopback(port, kReceiveBuffer)) {
    if (fd_ < 0 || !send_all(fd_, http1_bytes(port, request))) {
      ended_ = true;
      return;
    }
    // The pump runs in slices of 100 ms so that the ten-second limit is checked between them.
    auto until = Clock::now() + std::chrono::seconds(10);
    while (!ended_ && answer_.status == 0 && Clock::now() < until) pump(100);
  }
  ~Http1Stream() override {
    if (fd_ >= 0) ::close(fd_);
  }

 protected:
  void pump(int wait_ms) override {
    bool got;
    if (!receive(fd_, raw_, wait_ms, got)) ended_ = true;
    // One read can bring the head and the first chunks together, so the body step follows at once
    // in the same pump. Bytes already held are still parsed when the connection has just ended.
    if (answer_.status == 0) read_head();
    if (answer_.status != 0) read_chunks();
  }

 private:
  void read_head() {
    auto end = raw_.find("\r\n\r\n");
    if (end == std::string::npos) return;
    std::string head = raw_.substr(0, end);
    // Removing the head and its four-byte blank line leaves the first body byte at the front of
    // raw_, where read_chunks expects it.
    raw_.erase(0, end + 4);
    if (!parse_answer_head(head, answer_)) {
      ended_ = true;
      return;
    }
    auto* te = answer_.header("transfer-encoding");
    chunked_ = te && net::iequals(*te, "chunked");
  }

  // Moves complete chunks from raw_ to the body and leaves a partial one for the next pump.
  // Without chunked encoding everything goes straight to the body, and the end shows when the
  // connection closes.
  void read_chunks() {
    if (!chunked_) {
      answer_.body += raw_;
      raw_.clear();
      return;
    }
    for (;;) {
      auto le = raw_.find("\r\n");
      if (le == std::string::npos) return;
      std::size_t size = std::stoul(raw_.substr(0, le), nullptr, 16);
      // A chunk is its size line, its data and a closing CRLF. For "5\r\nhello\r\n", le is 1 and
      // size 5, so 1 + 2 + 5 + 2 = 10 bytes must be there before it is taken.
      if (raw_.size() < le + 2 + size + 2) return;
      answer_.body += raw_.substr(le + 2, size);
      raw_.erase(0, le + 2 + size + 2);
      // The zero-size chunk marks the end of the body even if the connection stays open.
      if (size == 0) {
        ended_ = true;
        return;
      }
    }
  }

  int fd_;
  std::string raw_;
  bool chunked_ = false;
};

class Http2Stream : public EventStreamClient {
 public:
  Http2Stream(std::uint16_t port, const ClientRequest& request) : fd_(connect_loopback(port, kReceiveBuffer)) {
    if (fd_ < 0) {
      ended_ = true;
      return;
    }
    nghttp2_session_callbacks* cbs;
    nghttp2_session_callbacks_new(&cbs);
    nghttp2_session_callbacks_set_on_header_callback(cbs, on_header);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(cbs, on_data);
    nghttp2_session_callbacks_set_on_stream_close_callback(cbs, on_close);
    nghttp2_session_client_new(&session_, cbs, this);
    // The session has its own copy of the callbacks by now.
    nghttp2_session_callbacks_del(cbs);
    // HTTP/2 requires SETTINGS as the client's first frame, even an empty one. It is queued here
    // and goes out with the first flush.
    nghttp2_submit_settings(session_, NGHTTP2_FLAG_NONE, nullptr, 0);
    auto fields = http2_fields(port, request);
    std::vector<nghttp2_nv> nva;
    for (auto& [n, v] : fields)
      nva.push_back({(uint8_t*)n.data(), (uint8_t*)v.data(), n.size(), v.size(), NGHTTP2_NV_FLAG_NONE});
    stream_id_ = nghttp2_submit_request(session_, nullptr, nva.data(), nva.size(), nullptr, nullptr);
    if (stream_id_ <= 0) ended_ = true;
    auto until = Clock::now() + std::chrono::seconds(10);
    while (!ended_ && answer_.status == 0 && Clock::now() < until) pump(100);
  }
  ~Http2Stream() override {
    if (session_) nghttp2_session_del(session_);
    if (fd_ >= 0) ::close(fd_);
  }

 protected:
  void pump(int wait_ms) override {
    if (!flush()) {
      ended_ = true;
      return;
    }
    std::string in;
    bool got;
    if (!receive(fd_, in, wait_ms, got)) ended_ = true;
    if (got && nghttp2_session_mem_recv(session_, reinterpret_cast<const uint8_t*>(in.data()), in.size()) < 0)
      ended_ = true;
    // Taking in frames can queue replies, such as acknowledgements and window updates; without
    // this second flush they would wait for the next pump.
    if (!flush()) ended_ = true;
  }

 private:
  bool flush() { return send_session_output(session_, fd_); }

  static Http2Stream& self(void* user) { return *static_cast<Http2Stream*>(user); }

  static int on_header(nghttp2_session*, const nghttp2_frame* frame, const uint8_t* name, size_t namelen,
                       const uint8_t* value, size_t valuelen, uint8_t, void* user) {
    auto& s = self(user);
    if (frame->hd.stream_id != s.stream_id_) return 0;
    std::string n(reinterpret_cast<const char*>(name), namelen);
    std::string v(reinterpret_cast<const char*>(value), valuelen);
    if (n == ":status") s.answer_.status = std::stoi(v);
    else s.answer_.headers.push_back({n, v});
    return 0;
  }

  static int on_data(nghttp2_session*, uint8_t, int32_t stream_id, const uint8_t* data, size_t len, void* user) {
    auto& s = self(user);
    if (stream_id == s.stream_id_) s.answer_.body.append(reinterpret_cast<const char*>(data), len);
    return 0;
  }

  // Runs for a normal end and for a reset alike, so ended_ does not tell them apart.
  static int on_close(nghttp2_session*, int32_t stream_id, uint32_t, void* user) {
    auto& s = self(user);
    if (stream_id == s.stream_id_) s.ended_ = true;
    return 0;
  }

  int fd_;
  nghttp2_session* session_ = nullptr;
  std::int32_t stream_id_ = -1;
};

}  // namespace

std::unique_ptr<EventStreamClient> open_event_stream_http1(std::uint16_t port, const ClientRequest& request) {
  return std::make_unique<Http1Stream>(port, request);
}

std::unique_ptr<EventStreamClient> open_event_stream_http2(std::uint16_t port, const ClientRequest& request) {
  return std::make_unique<Http2Stream>(port, request);
}

}  // namespace tes::test
