/*
 * Makes asynchronous WebSocket operations blocking: a call starts its operation on the current
 * stream, then runs a private event loop until the handler sets a `done` flag or the wait gives
 * up. Opening puts a plain or a TLS stream into one variant, and the later calls reach it through
 * `with`, so they are written once for both kinds. The loop turns only inside `wait`, so nothing
 * is received or handled between calls. Before a stream is opened, send and ping answer false and
 * read gives nothing.
 */
#include "support/ws_client.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include "net/tls_dial.hpp"
#include "net/upgrade.hpp"
#include "tls/tls_config.hpp"
#include "util/result.hpp"

namespace tes::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

struct WsClient::Impl {
  using Plain = websocket::stream<tcp::socket>;
  using Tls = websocket::stream<net::TlsSocket>;

  asio::io_context loop;
  // Declared after the loop so that it is destroyed first, while the io_context its socket belongs
  // to is still alive.
  std::variant<std::monostate, Plain, Tls> ws;

  // Runs `step` on the open stream, whichever kind it is.
  template <class Step>
  void with(Step step) {
    if (auto* plain = std::get_if<Plain>(&ws)) return step(*plain);
    if (auto* tls = std::get_if<Tls>(&ws)) return step(*tls);
  }

  // Runs the loop until `done` or 10 s have passed.
  bool wait(const bool& done) {
    // A loop that ran out of work stays stopped; without the restart the next operation's handler
    // would not run.
    loop.restart();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until) {
      // Zero means that the deadline passed or no work is left. The second case lets a call made
      // with no stream return at once.
      if (loop.run_one_until(until) == 0) break;
    }
    return done;
  }

  // Drops the connection.
  void drop() {
    with([](auto& s) {
      boost::system::error_code ignored;
      beast::get_lowest_layer(s).close(ignored);
    });
  }
};

WsClient::WsClient() : impl_(std::make_unique<Impl>()) {}

WsClient::~WsClient() { impl_->drop(); }

namespace {

// Counts the pings and pongs that arrive.
template <class Stream>
void count_controls(Stream& s, int& pings, int& pongs) {
  // Beast calls this from within read operations, so a pong is counted during a later read, not
  // when ping returns. The references stay good because the client can be neither copied nor
  // moved.
  s.control_callback([&pings, &pongs](websocket::frame_type kind, beast::string_view) {
    if (kind == websocket::frame_type::ping) ++pings;
    if (kind == websocket::frame_type::pong) ++pongs;
  });
}

}  // namespace

bool WsClient::open(std::uint16_t port, const std::string& target) {
  auto& ws = impl_->ws.emplace<Impl::Plain>(impl_->loop);
  count_controls(ws, pings_, pongs_);
  bool done = false;
  boost::system::error_code result;
  tcp::endpoint to(asio::ip::make_address("127.0.0.1"), port);
  beast::get_lowest_layer(ws).async_connect(to, [&](boost::system::error_code ec) {
    if (ec) {
      result = ec;
      done = true;
      return;
    }
    // Started from the connect handler, so one wait, and one 10 s limit, covers both steps.
    ws.async_handshake("127.0.0.1:" + std::to_string(port), target, [&](boost::system::error_code ec) {
      result = ec;
      done = true;
    });
  });
  return impl_->wait(done) && !result;
}

bool WsClient::open_tls(const std::string& address, std::uint16_t port, const std::string& fingerprint,
                        const std::string& target) {
  bool done = false;
  bool opened = false;
  const std::string authority = address + ":" + std::to_string(port);
  net::dial_tls(impl_->loop.get_executor(), address, std::to_string(port), pinned_client_config(fingerprint),
                [&](Result<std::unique_ptr<net::TlsSocket>> dialled) {
                  if (!dialled) {
                    done = true;
                    return;
                  }
                  // The first star opens the Result, the second the unique_ptr; the socket itself
                  // moves into the variant.
                  auto& ws = impl_->ws.emplace<Impl::Tls>(std::move(**dialled));
                  count_controls(ws, pings_, pongs_);
                  ws.async_handshake(authority, target, [&](boost::system::error_code ec) {
                    opened = !ec;
                    done = true;
                  });
                });
  return impl_->wait(done) && opened;
}

bool WsClient::send(const std::string& data, bool text) {
  bool done = false;
  boost::system::error_code result = asio::error::not_connected;
  impl_->with([&](auto& ws) {
    // The type sticks to the stream for later writes, so it is set for each message.
    ws.text(text);
    ws.async_write(asio::buffer(data), [&](boost::system::error_code ec, std::size_t) {
      result = ec;
      done = true;
    });
  });
  return impl_->wait(done) && !result;
}

bool WsClient::ping() {
  bool done = false;
  boost::system::error_code result = asio::error::not_connected;
  impl_->with([&](auto& ws) {
    // Success means the ping was written, not that a pong came back.
    ws.async_ping({}, [&](boost::system::error_code ec) {
      result = ec;
      done = true;
    });
  });
  return impl_->wait(done) && !result;
}

std::optional<WsClient::Message> WsClient::read() {
  std::optional<Message> message;
  impl_->with([&](auto& ws) {
    bool done = false;
    boost::system::error_code result;
    beast::flat_buffer buffer;
    ws.async_read(buffer, [&](boost::system::error_code ec, std::size_t) {
      result = ec;
      done = true;
    });
    if (!impl_->wait(done)) {
      // Nothing in time: give the read up.
      impl_->drop();
      // Closing the socket ends the pending read with an error. Its handler must run here, while
      // the `done`, `result` and `buffer` it refers to still exist.
      impl_->wait(done);
      return;
    }
    if (result) {
      // Beast reports `closed` when the peer's close message came; a dropped connection gives
      // another error.
      closed_by_message_ = result == websocket::error::closed;
      return;
    }
    message = Message{ws.got_text(), beast::buffers_to_string(buffer.data())};
  });
  return message;
}

void WsClient::close() {
  impl_->with([&](auto& ws) {
    bool done = false;
    // Completes once the peer has answered the close or the connection failed; the outcome is not
    // reported.
    ws.async_close(websocket::close_code::normal, [&](boost::system::error_code) { done = true; });
    impl_->wait(done);
  });
}

}  // namespace tes::test
