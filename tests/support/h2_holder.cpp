/*
 * Keeps many requests open on one HTTP/2 connection, including ones whose body stalls or never
 * ends. open() queues a request and notes how much body it offers; nothing moves until pump() runs
 * the session, whose callbacks draw on that note and write status, reset code and closure back to
 * the same entry. The entries are keyed by stream id.
 */
#include "support/h2_holder.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nghttp2/nghttp2.h>

#include "support/http_client.hpp"

namespace tes::test {

namespace {

H2Holder& holder_of(void* user) { return *static_cast<H2Holder*>(user); }

// Fills the buffer with as much of the offered body as fits. With 10 bytes offered and `end` set,
// the first call sends 10 and ends the request. Without `end` the next call finds nothing left and
// defers, which keeps the stream open.
ssize_t offer_body(nghttp2_session*, int32_t id, uint8_t* buf, size_t length, uint32_t* flags, nghttp2_data_source*,
                   void* user) {
  auto& s = holder_of(user).streams_[id];
  std::size_t n = std::min(length, s.offered - s.sent);
  std::memset(buf, 'x', n);
  s.sent += n;
  if (s.sent == s.offered) {
    if (s.end) *flags |= NGHTTP2_DATA_FLAG_EOF;
    else if (n == 0) return NGHTTP2_ERR_DEFERRED;  // the request never ends
  }
  return static_cast<ssize_t>(n);
}

int on_header(nghttp2_session*, const nghttp2_frame* frame, const uint8_t* name, size_t namelen, const uint8_t* value,
              size_t valuelen, uint8_t, void* user) {
  if (std::string_view(reinterpret_cast<const char*>(name), namelen) == ":status")
    holder_of(user).streams_[frame->hd.stream_id].status =
        std::stoi(std::string(reinterpret_cast<const char*>(value), valuelen));
  return 0;
}

// Keeps the error code of a reset, which on_close does not store.
int on_frame(nghttp2_session*, const nghttp2_frame* frame, void* user) {
  if (frame->hd.type == NGHTTP2_RST_STREAM)
    holder_of(user).streams_[frame->hd.stream_id].reset = frame->rst_stream.error_code;
  return 0;
}

int on_close(nghttp2_session*, int32_t id, uint32_t, void* user) {
  holder_of(user).streams_[id].closed = true;
  return 0;
}

}  // namespace

H2Holder::H2Holder(std::uint16_t port) : fd_(connect_loopback(port)), port_(port) {
  nghttp2_session_callbacks* cbs;
  nghttp2_session_callbacks_new(&cbs);
  nghttp2_session_callbacks_set_on_header_callback(cbs, on_header);
  nghttp2_session_callbacks_set_on_frame_recv_callback(cbs, on_frame);
  nghttp2_session_callbacks_set_on_stream_close_callback(cbs, on_close);
  nghttp2_session_client_new(&session_, cbs, this);
  nghttp2_session_callbacks_del(cbs);
  nghttp2_settings_entry settings[] = {{NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, 256}};
  nghttp2_submit_settings(session_, NGHTTP2_FLAG_NONE, settings, 1);
}

H2Holder::~H2Holder() {
  nghttp2_session_del(session_);
  if (fd_ >= 0) ::close(fd_);
}

std::int32_t H2Holder::open(const ClientRequest& request, std::size_t body_bytes, bool end) {
  auto fields = http2_fields(port_, request);
  std::vector<nghttp2_nv> nva;
  for (auto& [n, v] : fields)
    nva.push_back({(uint8_t*)n.data(), (uint8_t*)v.data(), n.size(), v.size(), NGHTTP2_NV_FLAG_NONE});
  nghttp2_data_provider provider{};
  provider.read_callback = offer_body;
  // Without a provider the head itself ends the request.
  bool with_body = body_bytes > 0 || !end;
  // The name and value pointers need to last just for this call, as nghttp2 copies them. A
  // negative id is an error code; it goes back to the caller and no entry is made.
  auto id = nghttp2_submit_request(session_, nullptr, nva.data(), nva.size(), with_body ? &provider : nullptr, nullptr);
  if (id > 0) streams_[id] = Stream{.offered = body_bytes, .end = end};
  return id;
}

// Runs for the whole of `time` unless the connection fails, and returns whether it is still
// usable. Streams that have sent all they offered are not resumed, so an unending request stays
// quiet.
bool H2Holder::pump(std::chrono::milliseconds time) {
  auto end = std::chrono::steady_clock::now() + time;
  while (!ended_ && std::chrono::steady_clock::now() < end) {
    if (!send_session_output(session_, fd_)) {
      ended_ = true;
      break;
    }
    pollfd p{fd_, POLLIN, 0};
    // Short waits of 20 ms bring the loop back to sending and to the deadline even when the server
    // is silent.
    if (::poll(&p, 1, 20) <= 0) continue;
    char in[16384];
    auto got = ::recv(fd_, in, sizeof in, 0);
    // A closed socket, a receive error and bytes that nghttp2 rejects all end the connection for
    // good.
    if (got <= 0 || nghttp2_session_mem_recv(session_, reinterpret_cast<uint8_t*>(in), got) < 0) {
      ended_ = true;
      break;
    }
    // Windows that open again let the deferred bodies go on.
    for (auto& [id, s] : streams_)
      if (!s.closed && s.sent < s.offered) nghttp2_session_resume_data(session_, id);
  }
  return !ended_;
}

}  // namespace tes::test
