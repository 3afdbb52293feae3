#pragma once
// A blocking WebSocket client of the presence socket for tests, with a bounded read.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

namespace tes::test {

namespace ws = boost::beast::websocket;

// The blocking reads and writes of a test WebSocket client over `Stream`.
template <class Stream>
class WsPeer {
 public:
  void send(std::string_view text) {
    ws_.text(true);
    ws_.write(boost::asio::buffer(text));
  }
  void send_binary(std::string_view bytes) {
    ws_.binary(true);
    ws_.write(boost::asio::buffer(bytes));
  }

  // The next message, or nothing when the connection ends; `error` tells how it ended.
  std::optional<std::string> read() {
    boost::beast::flat_buffer buffer;
    ws_.read(buffer, error);
    if (error) return std::nullopt;
    return boost::beast::buffers_to_string(buffer.data());
  }

  // Sends `text` as frames of `frame` bytes (the last one shorter); false when the connection
  // failed meanwhile.
  bool send_frames(std::string_view text, std::size_t frame) {
    ws_.text(true);
    ws_.auto_fragment(false);
    boost::beast::error_code ec;
    for (std::size_t at = 0; at < text.size() && !ec; at += frame) {
      std::string_view piece = text.substr(at, frame);
      ws_.write_some(at + piece.size() == text.size(), boost::asio::buffer(piece), ec);
    }
    ws_.auto_fragment(true);
    return !ec;
  }

  // Ends the connection from any thread, so that a blocking read returns.
  void cut() { ::shutdown(boost::beast::get_lowest_layer(ws_).native_handle(), SHUT_RDWR); }

  // The close code the server sent (0 when none).
  std::uint16_t close_code() const { return static_cast<std::uint16_t>(ws_.reason().code); }

  boost::beast::error_code error;

 protected:
  WsPeer() : ws_(io_) {}
  // `make` builds the stream on the client's own io context.
  template <class Make>
  explicit WsPeer(Make make) : ws_(make(io_)) {}

  boost::asio::io_context io_;
  ws::stream<Stream> ws_;
};

class PresenceClient : public WsPeer<boost::asio::ip::tcp::socket> {
 public:
  // Connects to 127.0.0.1:port and opens `target`; `receive_buffer` above 0 fixes the
  // socket's receive buffer to about that many bytes.
  explicit PresenceClient(std::uint16_t port, std::string target = "/ws", int receive_buffer = 0) {
    auto& socket = ws_.next_layer();
    socket.open(boost::asio::ip::tcp::v4());
    if (receive_buffer > 0) socket.set_option(boost::asio::socket_base::receive_buffer_size(receive_buffer));
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    socket.set_option(boost::asio::ip::tcp::no_delay(true));
    ws_.handshake("127.0.0.1", target);
  }
};

}  // namespace tes::test
