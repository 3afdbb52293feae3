#pragma once
// An HTTP server on a TCP listener: HTTP/1.1, and HTTP/2 for a client that opens with the
// HTTP/2 connection preface, both answered by the same handler; optionally over TLS.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/http_message.hpp"
#include "tls/tls_config.hpp"
#include "util/result.hpp"

namespace tes::net {

struct HttpServerOptions {
  // Longest request body read whole; a longer one reaches the handler marked too large.
  std::size_t body_limit = 2uz * 1024 * 1024;
  // Request body bytes that one HTTP/2 connection holds at most for its unfinished streams
  // (never less than `body_limit`, so one whole body fits). Windows are given back within it,
  // so a client that keeps to them waits, the oldest stream going on first; a younger stream
  // whose bytes would go beyond it is reset (REFUSED_STREAM) and what it sent is dropped.
  std::size_t connection_body_limit = 2uz * 1024 * 1024;
  // Request body bytes that the unfinished requests of all the server's connections hold
  // together at most (never less than four bodies of `body_limit`). A request whose body would go beyond it
  // is refused: over HTTP/1.1 with 503 and the connection closed, over HTTP/2 by resetting its
  // stream (REFUSED_STREAM). Bodies of requests that take none are read and dropped, not held.
  std::size_t server_body_limit = 64uz * 1024 * 1024;
  // Answer bytes that one HTTP/2 connection holds unsent at most before it takes up another
  // of its requests; with this many bytes waiting, or 8 of its requests being answered, the
  // others wait their turn.
  std::size_t connection_answer_limit = 16uz * 1024 * 1024;
  // Open connections at most. A new one beyond makes room by closing the oldest connection
  // that has not finished a request yet, else the oldest of those that have but are not
  // answering one now; when every connection is answering a request, the new one is closed.
  std::size_t max_connections = 1024;
  // A request head (and the HTTP/2 preface, and over TLS the handshake) must arrive whole
  // within this time of its first byte or of the connection's opening.
  std::chrono::milliseconds head_timeout{10'000};
  // A request body must arrive whole within this time of its head's admission, and while it
  // arrives no more than `idle_timeout` may pass without a byte of it. Over HTTP/2 each
  // stream has its own; an overdue stream is reset (CANCEL), an overdue HTTP/1.1 request
  // closes its connection without an answer.
  std::chrono::milliseconds body_timeout{30'000};
  // A connection with no request under way (between HTTP/1.1 requests, HTTP/2 without a stream)
  // is closed after this time. A response being written, also an event stream, is not idle,
  // but one of which the client takes no byte for this long ends: its HTTP/2 stream is reset
  // (CANCEL), and the connection closes when it has taken no answer's byte for this long.
  std::chrono::milliseconds idle_timeout{60'000};
  // When set, every connection opens with a TLS handshake (within the head time-out; one that
  // fails is closed quietly), then speaks HTTP/2 when ALPN agreed "h2", HTTP/1.1 for
  // "http/1.1", and with no protocol agreed whichever the client's first bytes show.
  TlsConfig tls;
};

// Decides on a request from its head, before any of its body is read. `admit` is called once,
// from any thread: with nothing, the body is read and the request goes to the handler; with an
// answer, that answer is sent and the body is left unread (no "100 Continue").
using Admit = std::move_only_function<void(std::optional<HttpResponse>)>;
using HeadCheck = std::function<void(const HttpRequest& head, Admit admit)>;
// Whether the request's route reads a body, from its head; a body of one that does not is read
// and dropped as it arrives, and the handler gets the request without it. Without one, every
// method but GET, HEAD, DELETE, OPTIONS and TRACE reads its body.
using TakesBody = std::function<bool(const HttpRequest& head)>;

class HttpServer {
 public:
  // Resolves "host:port" and binds the first address that binds; the error is the
  // system's text. Accepting starts with `start`.
  static Result<std::unique_ptr<HttpServer>> bind(const std::string& host, std::uint16_t port,
                                                  HttpServerOptions options = {});
  ~HttpServer();  // stops

  // The bound port (the system's choice when asked for 0).
  std::uint16_t port() const;
  // Accepts connections on the runtime until stopped, each request answered by `handler`;
  // with a `check`, every request head passes it first.
  void start(Handler handler, HeadCheck check = nullptr, TakesBody takes_body = nullptr);
  // Closes the listener before returning (the port can be bound again at once) and closes
  // every connection the server accepted. Connections handed over by an upgrade are not its own.
  void stop();
  // Closes the listener before returning; the open connections go on until they end by
  // themselves (time-outs still apply), also once this server is destroyed.
  void stop_accepting();

  struct Impl;

 private:
  explicit HttpServer(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace tes::net
