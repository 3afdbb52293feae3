#pragma once
// Transport internals shared by the HTTP/1.1 and HTTP/2 connections.
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <unordered_map>

#include <boost/asio/ip/tcp.hpp>

#include "net/http_server.hpp"

namespace tes::net::detail {

class Connection {
 public:
  virtual ~Connection() = default;
  // Closes the socket; may be called from any thread.
  virtual void close() = 0;
};

// What every connection of one server shares.
struct ServerShared {
  Handler handler;
  HttpServerOptions options;
  std::mutex mutex;
  std::size_t next_id = 0;
  std::unordered_map<std::size_t, std::weak_ptr<Connection>> open;
  bool stopped = false;

  // Registers a live connection; returns its id, or nothing when the server has stopped.
  std::optional<std::size_t> track(const std::shared_ptr<Connection>& c);
  void forget(std::size_t id);
};

// Starts HTTP/1.1 on a socket whose first bytes have been read already.
void start_http1(boost::asio::ip::tcp::socket socket, std::string first_bytes,
                 std::shared_ptr<ServerShared> shared);
// Starts HTTP/2 on a socket whose first bytes (the connection preface and perhaps more)
// have been read already.
void start_http2(boost::asio::ip::tcp::socket socket, std::string first_bytes,
                 std::shared_ptr<ServerShared> shared);

inline constexpr std::string_view kH2Preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

}  // namespace tes::net::detail
