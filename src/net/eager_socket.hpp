#pragma once
// A TCP socket whose writes are tried at once: when the kernel takes the bytes, the write
// completes in place instead of first going round the loop's queue and its poll. A write that
// would block waits on the loop as usual. Reads are the socket's own, but for a read of
// nothing (a TLS stream's way of finishing later what is already done), which completes in
// place within the thread's budget (net/in_place.hpp). It sits under a WebSocket or TLS
// stream, whose operations are written to be resumed from inside a call.
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "net/in_place.hpp"
#include "tls/tls_config.hpp"

namespace tes::net {

class EagerSocket {
 public:
  using next_layer_type = boost::asio::ip::tcp::socket;
  using lowest_layer_type = next_layer_type::lowest_layer_type;
  using executor_type = next_layer_type::executor_type;

  explicit EagerSocket(next_layer_type socket) : socket_(std::move(socket)) {}

  executor_type get_executor() noexcept { return socket_.get_executor(); }
  next_layer_type& next_layer() noexcept { return socket_; }
  lowest_layer_type& lowest_layer() noexcept { return socket_.lowest_layer(); }

  template <class Buffers, class Handler>
  void async_read_some(const Buffers& buffers, Handler&& handler) {
    if (boost::asio::buffer_size(buffers) != 0) {
      socket_.async_read_some(buffers, std::forward<Handler>(handler));
      return;
    }
    std::decay_t<Handler> done(std::forward<Handler>(handler));
    if (InPlaceBudget::run([&done] { std::move(done)(boost::system::error_code(), std::size_t{0}); })) return;
    socket_.async_read_some(buffers, std::move(done));
  }

  template <class Buffers, class Handler>
  void async_write_some(const Buffers& buffers, Handler&& handler) {
    boost::system::error_code ec;
    // The socket's own flag: a write on it then fails at once instead of waiting.
    if (!socket_.non_blocking()) socket_.non_blocking(true, ec);
    const std::size_t written = ec ? 0 : socket_.write_some(buffers, ec);
    if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again) {
      socket_.async_write_some(buffers, std::forward<Handler>(handler));
      return;
    }
    std::decay_t<Handler> done(std::forward<Handler>(handler));
    std::move(done)(ec, written);
  }

 private:
  next_layer_type socket_;
};

// Closing a WebSocket over it closes the socket as over a plain one.
inline void teardown(boost::beast::role_type role, EagerSocket& socket, boost::system::error_code& ec) {
  boost::beast::websocket::teardown(role, socket.next_layer(), ec);
}

template <class Handler>
void async_teardown(boost::beast::role_type role, EagerSocket& socket, Handler&& handler) {
  boost::beast::websocket::async_teardown(role, socket.next_layer(), std::forward<Handler>(handler));
}

using EagerTlsSocket = boost::asio::ssl::stream<EagerSocket>;

// A new TLS stream over `socket` using `config`; the handshake is still to be done.
EagerTlsSocket make_eager_tls_socket(boost::asio::ip::tcp::socket socket, const TlsConfig& config);

}  // namespace tes::net
