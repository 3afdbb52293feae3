#pragma once
// Taking over an HTTP/1.1 connection from the server, as a WebSocket upgrade does. A handler
// answers with `HttpResponse::upgrade` set; the connection's stream then goes to the taker
// instead of an answer being written, and is no longer the server's: not timed out, not
// closed by `HttpServer::stop`. Plain connections arrive at `take_plain`, TLS ones at
// `take_tls` (its socket type is complete in net/tls_socket.hpp).
#include <string>

#include <boost/asio/ip/tcp.hpp>

#include "net/http_message.hpp"

namespace boost::asio::ssl {
template <typename Stream>
class stream;
}  // namespace boost::asio::ssl

namespace tes::net {

using TlsSocket = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;

struct HandOver {
  // The request as the handler saw it (its body included, if any).
  HttpRequest request;
  // The request's head as HTTP/1.1 text, then every byte read after the head: the body, if
  // one was read, and whatever the client sent next. A Beast WebSocket takes it with
  // `async_accept(asio::buffer(bytes))` and writes the 101 itself.
  std::string bytes;
};

class Upgrade {
 public:
  virtual ~Upgrade() = default;
  // Called once, on the connection's own thread, with no operation pending on the socket.
  // The defaults drop the socket, which closes the connection.
  virtual void take_plain(boost::asio::ip::tcp::socket socket, HandOver request);
  virtual void take_tls(TlsSocket socket, HandOver request);
};

}  // namespace tes::net
