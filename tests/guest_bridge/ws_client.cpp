/*
 * Gives tests a blocking WebSocket client on top of Boost.Beast. Each call starts one asynchronous
 * operation and runs a private event loop on the caller's thread until the handler sets its flag
 * or 10 s pass. Nothing happens between calls, so the peer's control frames are handled and
 * counted only while a call is waiting.
 */
#include "guest_bridge/ws_client.hpp"

#include <chrono>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

namespace tes::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

// `loop` must stay declared before `ws`, which is built on it and has to be destroyed first.
struct WsClient::Impl {
  asio::io_context loop;
  websocket::stream<tcp::socket> ws{loop};

  // Runs the loop until `done` or 10 s have passed.
  bool wait(const bool& done) {
    // A loop that ran out of work counts as stopped and would return at once without this restart.
    loop.restart();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until) {
      if (loop.run_one_until(until) == 0) break;
    }
    return done;
  }
};

WsClient::WsClient() : impl_(std::make_unique<Impl>()) {
  impl_->ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
    if (kind == websocket::frame_type::ping) ++pings_;
    if (kind == websocket::frame_type::pong) ++pongs_;
  });
}

WsClient::~WsClient() {
  boost::system::error_code ignored;
  beast::get_lowest_layer(impl_->ws).close(ignored);
}

// The handshake starts inside the connect handler, so `done` is set by a failed connect or by the
// end of the handshake, never by a successful connect alone.
bool WsClient::open(std::uint16_t port, const std::string& target) {
  bool done = false;
  boost::system::error_code result;
  tcp::endpoint to(asio::ip::make_address("127.0.0.1"), port);
  beast::get_lowest_layer(impl_->ws).async_connect(to, [&](boost::system::error_code ec) {
    if (ec) {
      result = ec;
      done = true;
      return;
    }
    impl_->ws.async_handshake("127.0.0.1:" + std::to_string(port), target, [&](boost::system::error_code ec) {
      result = ec;
      done = true;
    });
  });
  return impl_->wait(done) && !result;
}

bool WsClient::send(const std::string& data, bool text) {
  bool done = false;
  boost::system::error_code result;
  // The message type is a setting of the stream that lasts, so it is set anew for every message.
  impl_->ws.text(text);
  impl_->ws.async_write(asio::buffer(data), [&](boost::system::error_code ec, std::size_t) {
    result = ec;
    done = true;
  });
  return impl_->wait(done) && !result;
}

bool WsClient::ping() {
  bool done = false;
  boost::system::error_code result;
  impl_->ws.async_ping({}, [&](boost::system::error_code ec) {
    result = ec;
    done = true;
  });
  return impl_->wait(done) && !result;
}

std::optional<WsClient::Message> WsClient::read() {
  bool done = false;
  boost::system::error_code result;
  beast::flat_buffer buffer;
  impl_->ws.async_read(buffer, [&](boost::system::error_code ec, std::size_t) {
    result = ec;
    done = true;
  });
  if (!impl_->wait(done)) {
    // Nothing in time: give the read up.
    boost::system::error_code ignored;
    beast::get_lowest_layer(impl_->ws).close(ignored);
    // The pending handler refers to `buffer`, `done` and `result` in this call, so the loop runs
    // again to let it finish after the socket is closed.
    impl_->wait(done);
    return std::nullopt;
  }
  if (result) {
    // Beast reports this error when a close message arrived; a connection that merely ends gives
    // another one, and the flag is false.
    closed_by_message_ = result == websocket::error::closed;
    return std::nullopt;
  }
  return Message{impl_->ws.got_text(), beast::buffers_to_string(buffer.data())};
}

// Starts the closing handshake and drops its result, so a caller learns nothing here about how it
// ended.
void WsClient::close() {
  bool done = false;
  impl_->ws.async_close(websocket::close_code::normal, [&](boost::system::error_code) { done = true; });
  impl_->wait(done);
}

}  // namespace tes::test
