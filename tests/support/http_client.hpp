#pragma once
// Blocking loopback HTTP clients for tests: HTTP/1.1 over a plain socket (also raw bytes,
// for requests a library would not send) and HTTP/2 with prior knowledge through nghttp2.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_message.hpp"

struct nghttp2_session;

namespace tes::test {

struct ClientRequest {
  std::string method = "GET";
  std::string target = "/";
  std::vector<net::Header> headers;  // "Host" (or ":authority") is added unless given
  std::string body;
};

struct HttpAnswer {
  int status = 0;  // 0 when the connection failed or closed without an answer
  std::vector<net::Header> headers;
  std::string body;
  // The answer came to its proper end (its length, the last chunk, the stream's end), not
  // cut short. A body that runs to the end of the connection counts as complete.
  bool complete = false;
  const std::string* header(std::string_view name) const;
};

// Appends what arrives next to the text; false at the end of the connection or on time-out.
using ReadMore = std::function<bool(std::string&)>;
// How a client moves bytes: over a plain socket or a TLS stream.
struct ByteChannel {
  std::function<bool(std::string_view)> send;  // sends every byte; false when the connection fails
  ReadMore read_more;
};
// Over a connected socket with a receive time-out.
ByteChannel fd_channel(int fd);

// Reads one HTTP/1.1 answer from `buffer` (filled with `read_more` as needed), leaving what
// follows it in `buffer`. `keep` tells whether the connection may carry another.
HttpAnswer read_http1_answer(const ReadMore& read_more, std::string& buffer, bool head, bool& keep);

// An HTTP/2 client with prior knowledge on one connection: several streams, read as they come.
class Http2Client {
 public:
  struct Call;
  Http2Client(ByteChannel channel, std::uint16_t port);
  ~Http2Client();
  Http2Client(const Http2Client&) = delete;
  Http2Client& operator=(const Http2Client&) = delete;
  // Opens a stream; its id, or a negative number on failure.
  std::int32_t submit(const ClientRequest& request);
  // Sends what is pending, then reads once; false when the connection has ended.
  bool pump();
  // Pumps until the stream is done; its answer, status 0 when the connection ended first.
  HttpAnswer wait(std::int32_t id);
  bool done(std::int32_t id);
  // The answer so far (the body grows with each pump).
  const HttpAnswer& answer(std::int32_t id);
  // Drops what is kept of a finished stream.
  void forget(std::int32_t id);
  Call* find(std::int32_t id);

 private:
  ByteChannel channel_;
  std::uint16_t port_;
  nghttp2_session* session_ = nullptr;
  std::map<std::int32_t, std::unique_ptr<Call>> calls_;
  bool ended_ = false;
};

// One request on a new HTTP/1.1 connection.
HttpAnswer http1(std::uint16_t port, const ClientRequest& request);
// Sends these exact bytes on a new connection and reads one answer.
HttpAnswer http1_raw(std::uint16_t port, std::string_view bytes, bool head = false);
// One request on a new HTTP/2 connection opened with the preface.
HttpAnswer http2(std::uint16_t port, const ClientRequest& request);

// A kept-alive HTTP/1.1 connection for several requests in a row.
class Http1Connection {
 public:
  explicit Http1Connection(std::uint16_t port);
  ~Http1Connection();
  Http1Connection(const Http1Connection&) = delete;
  Http1Connection& operator=(const Http1Connection&) = delete;
  HttpAnswer send(const ClientRequest& request);
  // Sends raw bytes and reads one answer.
  HttpAnswer send_raw(std::string_view bytes, bool head = false);
  bool open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::uint16_t port_;
  std::string buffer_;
};

// Closes the socket when the test is done with it.
struct Socket {
  explicit Socket(int fd) : fd(fd) {}
  ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd;
};

// A socket connected to 127.0.0.1:port with 10 s send and receive time-outs, or -1; a
// `receive_buffer` above 0 fixes the socket's receive buffer to about that many bytes.
int connect_loopback(std::uint16_t port, int receive_buffer = 0);
// The same towards another IPv4 address (another loopback address of this machine).
int connect_ipv4(const std::string& address, std::uint16_t port, int receive_buffer = 0);
// Sends every byte; false when the connection fails.
bool send_all(int fd, std::string_view bytes);
// Reads and drops what arrives until the server ends the connection; false when it is still
// open after `wait`. What arrived is appended to `seen` when given.
bool closed_within(int fd, std::chrono::milliseconds wait, std::string* seen = nullptr);

// Reads a status line and header lines (without the blank line after them) into `answer`.
bool parse_answer_head(const std::string& head_text, HttpAnswer& answer);
// Sends everything an HTTP/2 session has to send on the socket; false when sending fails.
bool send_session_output(nghttp2_session* session, int fd);
// The header fields of a request as http2 sends them, pseudo-headers first.
std::vector<net::Header> http2_fields(std::uint16_t port, const ClientRequest& request);

// Text of a request as http1 sends it.
std::string http1_bytes(std::uint16_t port, const ClientRequest& request);

}  // namespace tes::test
