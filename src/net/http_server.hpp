#pragma once
// An HTTP server on a TCP listener: HTTP/1.1, and HTTP/2 for a client that opens with the
// HTTP/2 connection preface, both answered by the same handler.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/http_message.hpp"
#include "util/result.hpp"

namespace tes::net {

struct HttpServerOptions {
  // Longest request body read whole; a longer one reaches the handler marked too large.
  std::size_t body_limit = 2 * 1024 * 1024;
};

class HttpServer {
 public:
  // Resolves "host:port" and binds the first address that binds; the error is the
  // system's text. Accepting starts with `start`.
  static Result<std::unique_ptr<HttpServer>> bind(const std::string& host, std::uint16_t port,
                                                  HttpServerOptions options = {});
  ~HttpServer();  // stops

  // The bound port (the system's choice when asked for 0).
  std::uint16_t port() const;
  // Accepts connections on the runtime until stopped, each request answered by `handler`.
  void start(Handler handler);
  // Stops accepting and closes every open connection.
  void stop();

  struct Impl;

 private:
  explicit HttpServer(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace tes::net
