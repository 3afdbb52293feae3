/*
 * Sends HTTP/1.1 and HTTP/2 requests over blocking IPv4 sockets and turns what comes back into an
 * HttpAnswer. On the HTTP/1.1 side the request text goes out whole, then the head is parsed and
 * the body framed out of a string buffer refilled through a ReadMore function, so one parser
 * serves plain and TLS streams alike. On the HTTP/2 side a ByteChannel carries bytes to and from
 * an nghttp2 session, whose callbacks fill the Call kept for each stream id while pump() runs. A
 * failed or timed-out transfer shows as false, -1 or an answer whose `complete` is unset.
 */
#include "support/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nghttp2/nghttp2.h>

#include "net/http_message.hpp"

namespace tes::test {

// The caller owns the returned descriptor; each failure path gives -1 with no socket left open.
int connect_ipv4(const std::string& address, std::uint16_t port, int receive_buffer) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  // Takes dotted IPv4 text only: a host name such as "localhost" gives -1, before there is a
  // socket to close.
  if (::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) return -1;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  // Set before connect, because the TCP handshake fixes the window scale from the buffer size.
  if (receive_buffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  // Also set before connect: on Linux the send time-out bounds connect itself. A recv that times
  // out returns -1, which read_more reports just like the end of the connection.
  timeval tv{10, 0};  // no test waits forever
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  // Small writes leave at once instead of waiting for the acknowledgement of earlier ones.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int connect_loopback(std::uint16_t port, int receive_buffer) { return connect_ipv4("127.0.0.1", port, receive_buffer); }

Socket::~Socket() {
  if (fd >= 0) ::close(fd);
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE and
    // kill the process. One call may take only part of the bytes, hence the loop.
    auto n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool closed_within(int fd, std::chrono::milliseconds wait, std::string* seen) {
  auto end = std::chrono::steady_clock::now() + wait;
  char chunk[16384];
  for (;;) {
    // The wait is worked out anew each round, so a server that keeps sending cannot stretch the
    // deadline. Rounding up keeps a last 0.4 ms as 1 ms; rounded down it would be 0 and give up
    // early.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    // If poll's readiness turns out to be stale, a blocking recv would sit out the socket's own
    // time-out; this one returns EAGAIN and the loop polls again.
    auto n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    // An orderly end (0) and an error such as a reset both count as closed; EAGAIN and EINTR say
    // nothing about the connection.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
    if (n > 0 && seen) seen->append(chunk, static_cast<std::size_t>(n));
  }
}

// Headers are appended to those already in `answer`, and the status is stored last, so a status
// line that is too short leaves `answer` untouched.
bool parse_answer_head(const std::string& head_text, HttpAnswer& answer) {
  auto line_end = head_text.find("\r\n");
  std::string status_line = head_text.substr(0, line_end);
  // In "HTTP/1.1 200" the code takes positions 9 to 11, so 12 characters is the shortest line that
  // holds it.
  if (status_line.size() < 12) return false;
  int status = std::stoi(status_line.substr(9, 3));
  std::size_t pos = line_end == std::string::npos ? head_text.size() : line_end + 2;
  while (pos < head_text.size()) {
    auto e = head_text.find("\r\n", pos);
    if (e == std::string::npos) e = head_text.size();
    auto line = head_text.substr(pos, e - pos);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
      auto value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      answer.headers.push_back({line.substr(0, colon), value});
    }
    pos = e + 2;
  }
  answer.status = status;
  return true;
}

namespace {

// Reads more bytes into `buffer`; false at the end of the connection or a timeout.
bool read_more(int fd, std::string& buffer) {
  char chunk[65536];
  auto n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

bool has_header(const std::vector<net::Header>& headers, std::string_view name) {
  for (auto& h : headers)
    if (net::iequals(h.name, name)) return true;
  return false;
}

HttpAnswer read_answer(int fd, std::string& buffer, bool head, bool& keep) {
  return read_http1_answer([fd](std::string& into) { return read_more(fd, into); }, buffer, head, keep);
}

}  // namespace

// The body's framing is chosen in a fixed order: no body, chunked, Content-Length, then everything
// up to the end of the connection. Each early return leaves `keep` and `complete` false and hands
// back what was parsed so far.
HttpAnswer read_http1_answer(const ReadMore& read_more, std::string& buffer, bool head, bool& keep) {
  HttpAnswer answer;
  keep = false;
  std::size_t end;
  // Bytes left over from an earlier answer are searched before anything is read, so an answer that
  // has already arrived needs no read.
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
    if (!read_more(buffer)) return answer;
  std::string head_text = buffer.substr(0, end);
  buffer.erase(0, end + 4);
  if (!parse_answer_head(head_text, answer)) return answer;
  bool close = false;
  if (auto* c = answer.header("connection")) close = net::iequals(*c, "close");
  int status = answer.status;
  // A HEAD answer may announce a Content-Length without sending a body; waiting for those bytes
  // would block until the time-out.
  bool no_body = head || status == 204 || status == 304 || (status >= 100 && status < 200);
  if (no_body) {
    keep = !close;
    answer.complete = true;
    return answer;
  }
  // Tested before Content-Length, because chunked framing overrides a length when both are given.
  if (auto* te = answer.header("transfer-encoding"); te && net::iequals(*te, "chunked")) {
    for (;;) {
      std::size_t le;
      while ((le = buffer.find("\r\n")) == std::string::npos)
        if (!read_more(buffer)) return answer;
      // The size is hexadecimal and parsing stops at the first other character, so "1a;x" gives 26
      // and the chunk extension is ignored.
      std::size_t size = std::stoul(buffer.substr(0, le), nullptr, 16);
      buffer.erase(0, le + 2);
      // The 2 extra bytes are the CRLF after the data: for "5\r\nhello\r\n" it waits for 7 bytes.
      // The zero chunk takes the same path, so its closing CRLF is consumed too and does not end
      // up in front of the next answer.
      while (buffer.size() < size + 2)
        if (!read_more(buffer)) return answer;
      answer.body.append(buffer, 0, size);
      buffer.erase(0, size + 2);
      if (size == 0) break;
    }
    keep = !close;
    answer.complete = true;
    return answer;
  }
  if (auto* cl = answer.header("content-length")) {
    std::size_t size = std::stoul(*cl);
    // Saves regrowing the buffer for large bodies, but reserves at most 64 MiB, so a huge
    // announced length cannot claim that much memory before the bytes arrive.
    buffer.reserve(std::min<std::size_t>(size, std::size_t{64} << 20));
    while (buffer.size() < size)
      if (!read_more(buffer)) return answer;
    // With nothing after the body the buffer itself becomes the body, without a copy, and is then
    // replaced because a moved-from string has no specified content. Otherwise the surplus stays
    // for the next answer.
    if (buffer.size() == size) {
      answer.body = std::move(buffer);
      buffer = std::string();
    } else {
      answer.body.assign(buffer, 0, size);
      buffer.erase(0, size);
    }
    keep = !close;
    answer.complete = true;
    return answer;
  }
  // No length was given, so reading goes on until it fails. `keep` stays false, since the
  // connection is used up.
  while (read_more(buffer)) {}
  answer.body = std::move(buffer);
  buffer.clear();
  answer.complete = true;
  return answer;
}

// The first match wins, whatever its case. The pointer refers into `headers` and is good only
// until that vector changes or the answer is destroyed.
const std::string* HttpAnswer::header(std::string_view name) const {
  for (auto& h : headers)
    if (net::iequals(h.name, name)) return &h.value;
  return nullptr;
}

// A Content-Length in the request is sent as given, even if it differs from the body's size.
// Otherwise one is added for a body, and for POST, PUT and PATCH even when it is 0.
std::string http1_bytes(std::uint16_t port, const ClientRequest& request) {
  std::string out = request.method + " " + request.target + " HTTP/1.1\r\n";
  if (!has_header(request.headers, "host")) out += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  for (auto& h : request.headers) out += h.name + ": " + h.value + "\r\n";
  if (!request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH")
    if (!has_header(request.headers, "content-length"))
      out += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
  out += "\r\n";
  out += request.body;
  return out;
}

// `bytes` is not inspected, so the caller must set `head` when it holds a HEAD request.
HttpAnswer http1_raw(std::uint16_t port, std::string_view bytes, bool head) {
  int fd = connect_loopback(port);
  if (fd < 0) return {};
  HttpAnswer answer;
  std::string buffer;
  bool keep;
  if (send_all(fd, bytes)) answer = read_answer(fd, buffer, head, keep);
  ::close(fd);
  return answer;
}

HttpAnswer http1(std::uint16_t port, const ClientRequest& request) {
  return http1_raw(port, http1_bytes(port, request), request.method == "HEAD");
}

Http1Connection::Http1Connection(std::uint16_t port) : fd_(connect_loopback(port)), port_(port) {}

Http1Connection::~Http1Connection() {
  if (fd_ >= 0) ::close(fd_);
}

HttpAnswer Http1Connection::send(const ClientRequest& request) {
  return send_raw(http1_bytes(port_, request), request.method == "HEAD");
}

// buffer_ lives across calls, so bytes read past one answer begin the next. Once an answer rules
// out reuse the socket is closed, and later calls return an empty answer at once.
HttpAnswer Http1Connection::send_raw(std::string_view bytes, bool head) {
  if (fd_ < 0 || !send_all(fd_, bytes)) return {};
  bool keep = false;
  auto answer = read_answer(fd_, buffer_, head, keep);
  if (!keep) {
    ::close(fd_);
    fd_ = -1;
  }
  return answer;
}

// HTTP/2 client: streams on one connection, driven by pump().
struct Http2Client::Call {
  HttpAnswer answer;
  // Set when the stream closes for whatever reason, a reset included; `answer.complete` tells
  // whether the answer came to its end.
  bool done = false;
  std::string body;
  std::size_t body_pos = 0;
};

namespace {

Http2Client& client_of(void* user) { return *static_cast<Http2Client*>(user); }

// nghttp2 calls this while it builds DATA frames. EOF is set along with the last bytes, which ends
// the stream without an extra empty frame: 40000 bytes with a `length` of 16384 go as 16384, 16384
// and 7232.
ssize_t h2_read_body(nghttp2_session*, int32_t, uint8_t* buf, size_t length, uint32_t* flags,
                     nghttp2_data_source* source, void*) {
  auto* call = static_cast<Http2Client::Call*>(source->ptr);
  std::size_t n = std::min(length, call->body.size() - call->body_pos);
  std::memcpy(buf, call->body.data() + call->body_pos, n);
  call->body_pos += n;
  if (call->body_pos == call->body.size()) *flags |= NGHTTP2_DATA_FLAG_EOF;
  return static_cast<ssize_t>(n);
}

}  // namespace

Http2Client::Http2Client(ByteChannel channel, std::uint16_t port) : channel_(std::move(channel)), port_(port) {
  nghttp2_session_callbacks* cbs;
  nghttp2_session_callbacks_new(&cbs);
  nghttp2_session_callbacks_set_on_header_callback(
      cbs, [](nghttp2_session*, const nghttp2_frame* frame, const uint8_t* name, size_t namelen, const uint8_t* value,
              size_t valuelen, uint8_t, void* user) {
        // Nothing is found for stream 0 or a forgotten stream, and the field is dropped.
        auto* call = client_of(user).find(frame->hd.stream_id);
        if (!call) return 0;
        std::string n(reinterpret_cast<const char*>(name), namelen);
        std::string v(reinterpret_cast<const char*>(value), valuelen);
        if (n == ":status") call->answer.status = std::stoi(v);
        else call->answer.headers.push_back({n, v});
        return 0;
      });
  nghttp2_session_callbacks_set_on_data_chunk_recv_callback(
      cbs, [](nghttp2_session*, uint8_t, int32_t stream_id, const uint8_t* data, size_t len, void* user) {
        if (auto* call = client_of(user).find(stream_id))
          call->answer.body.append(reinterpret_cast<const char*>(data), len);
        return 0;
      });
  nghttp2_session_callbacks_set_on_frame_recv_callback(
      cbs, [](nghttp2_session*, const nghttp2_frame* frame, void* user) {
        // The frame type must be checked too: the same flag bit means ACK on SETTINGS and PING
        // frames.
        bool last = frame->hd.flags & NGHTTP2_FLAG_END_STREAM;
        bool answer_frame = frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA;
        if (auto* call = client_of(user).find(frame->hd.stream_id); call && last && answer_frame)
          call->answer.complete = true;
        return 0;
      });
  nghttp2_session_callbacks_set_on_stream_close_callback(cbs,
                                                         [](nghttp2_session*, int32_t stream_id, uint32_t, void* user) {
                                                           if (auto* call = client_of(user).find(stream_id))
                                                             call->done = true;
                                                           return 0;
                                                         });
  // The session copies the callbacks, so they can be deleted right after. It also keeps `this`,
  // which therefore has to stay at one address.
  nghttp2_session_client_new(&session_, cbs, this);
  nghttp2_session_callbacks_del(cbs);
  // A client's connection preface must include a SETTINGS frame, even an empty one. This only
  // queues it; the first pump sends it.
  nghttp2_submit_settings(session_, NGHTTP2_FLAG_NONE, nullptr, 0);
}

Http2Client::~Http2Client() { nghttp2_session_del(session_); }

Http2Client::Call* Http2Client::find(std::int32_t id) {
  auto it = calls_.find(id);
  return it == calls_.end() ? nullptr : it->second.get();
}

// Only queues the request; pump() sends it. The Call is on the heap because nghttp2 holds its
// address for reading the body, and moving the unique_ptr into the map leaves that address
// unchanged.
std::int32_t Http2Client::submit(const ClientRequest& request) {
  auto call = std::make_unique<Call>();
  call->body = request.body;
  auto fields = http2_fields(port_, request);
  std::vector<nghttp2_nv> nva;
  for (auto& [n, v] : fields)
    nva.push_back({(uint8_t*)n.data(), (uint8_t*)v.data(), n.size(), v.size(), NGHTTP2_NV_FLAG_NONE});
  nghttp2_data_provider provider{};
  provider.source.ptr = call.get();
  provider.read_callback = h2_read_body;
  // Without a provider the HEADERS frame itself ends the stream. nghttp2 copies the names and
  // values here, so `fields` may go out of scope afterwards.
  auto id = nghttp2_submit_request(session_, nullptr, nva.data(), nva.size(), call->body.empty() ? nullptr : &provider,
                                   nullptr);
  if (id > 0) calls_[id] = std::move(call);
  return id;
}

// Sending comes first, since the server has nothing to answer until the request is out. The single
// read blocks, so a call with nothing to come lasts until the channel's time-out, which then
// counts as the end.
bool Http2Client::pump() {
  if (ended_) return false;
  const uint8_t* data;
  ssize_t n;
  while ((n = nghttp2_session_mem_send(session_, &data)) > 0)
    if (!channel_.send(std::string_view(reinterpret_cast<const char*>(data), n))) return !(ended_ = true);
  std::string in;
  if (!channel_.read_more(in) ||
      nghttp2_session_mem_recv(session_, reinterpret_cast<const uint8_t*>(in.data()), in.size()) < 0)
    return !(ended_ = true);
  // Window updates and acknowledgements go out at once.
  while ((n = nghttp2_session_mem_send(session_, &data)) > 0)
    if (!channel_.send(std::string_view(reinterpret_cast<const char*>(data), n))) return !(ended_ = true);
  return true;
}

bool Http2Client::done(std::int32_t id) {
  auto* call = find(id);
  return call && call->done;
}

// The reference points into the Call and is good until forget() or the client's end; an unknown id
// gives a shared empty answer.
const HttpAnswer& Http2Client::answer(std::int32_t id) {
  static const HttpAnswer none;
  auto* call = find(id);
  return call ? call->answer : none;
}

// The stream must be finished: until then nghttp2 may still read the body inside the Call that is
// destroyed here.
void Http2Client::forget(std::int32_t id) { calls_.erase(id); }

// A stream that is not done within 100000 pumps, or before the connection ends, gives an empty
// answer; what did arrive can still be had through answer().
HttpAnswer Http2Client::wait(std::int32_t id) {
  for (int i = 0; i < 100000 && !done(id) && pump(); ++i) {}
  if (!done(id)) return {};
  return answer(id);
}

// An nghttp2 error (a negative n) also gives false, not just a failed send.
bool send_session_output(nghttp2_session* session, int fd) {
  const uint8_t* data;
  ssize_t n;
  while ((n = nghttp2_session_mem_send(session, &data)) > 0)
    if (!send_all(fd, std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n)))) return false;
  return n == 0;
}

// HTTP/2 requires lower-case names and pseudo-headers ahead of the others. The partition is
// stable, so fields otherwise keep the caller's order. A given "host" goes out as an ordinary
// field, with no ":authority" added.
std::vector<net::Header> http2_fields(std::uint16_t port, const ClientRequest& request) {
  std::vector<net::Header> fields = {{":method", request.method}, {":scheme", "http"}, {":path", request.target}};
  if (!has_header(request.headers, "host") && !has_header(request.headers, ":authority"))
    fields.push_back({":authority", "127.0.0.1:" + std::to_string(port)});
  for (auto& h : request.headers) {
    std::string n = h.name;
    for (auto& c : n)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    fields.push_back({n, h.value});
  }
  // Pseudo-headers first.
  std::stable_partition(fields.begin(), fields.end(), [](auto& f) { return f.name[0] == ':'; });
  return fields;
}

HttpAnswer http2(std::uint16_t port, const ClientRequest& request) {
  int fd = connect_loopback(port);
  if (fd < 0) return {};
  HttpAnswer answer;
  {
    Http2Client client(fd_channel(fd), port);
    answer = client.wait(client.submit(request));
  }
  ::close(fd);
  return answer;
}

// The descriptor is only borrowed: the caller keeps it open while the channel is in use and closes
// it afterwards.
ByteChannel fd_channel(int fd) {
  return {[fd](std::string_view bytes) { return send_all(fd, bytes); },
          [fd](std::string& into) { return read_more(fd, into); }};
}

}  // namespace tes::test
