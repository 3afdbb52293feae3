#pragma once
// The WebSocket connections over any stream kind, included only by the files that instantiate
// them: plain and TLS for the server's side, TLS for the client's.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "net/in_place.hpp"
#include "net/upgrade.hpp"
#include "net/web_socket.hpp"
#include "util/panic.hpp"

namespace tes::net::detail {

// What every connection tells the rest of net/ beside the public interface.
class WebSocketCore : public WebSocket {
 public:
  // The event loop the connection runs on.
  virtual boost::asio::io_context::executor_type loop() const = 0;
};

// The loop a socket came on, which its WebSocket keeps.
inline boost::asio::io_context::executor_type loop_of(boost::asio::ip::tcp::socket& socket) {
  auto* loop = socket.get_executor().target<boost::asio::io_context::executor_type>();
  if (!loop) throw Panic("a WebSocket's connection is not on an event loop");
  return *loop;
}

template <class Stream>
class WebSocketOn final : public WebSocketCore, public std::enable_shared_from_this<WebSocketOn<Stream>> {
 public:
  WebSocketOn(Stream stream, WebSocketOptions options)
      : loop_(loop_of(boost::beast::get_lowest_layer(stream))),
        in_place_(loop_),
        ws_(std::move(stream)),
        options_(options),
        grace_(loop_) {
    namespace websocket = boost::beast::websocket;
    ws_.read_message_max(options_.message_limit);
    if (options_.no_delay) {
      boost::system::error_code ignored;
      boost::beast::get_lowest_layer(ws_).set_option(boost::asio::ip::tcp::no_delay(true), ignored);
    }
    if (options_.server_timeouts)
      ws_.set_option(websocket::stream_base::timeout::suggested(boost::beast::role_type::server));
  }

  // The server's side: answers the opening handshake, whose head (and whatever followed it)
  // is in `head`, or is read from the stream when `head` is empty.
  void accept(std::string head, WebSocketOpened opened) {
    head_ = std::move(head);
    ws_.async_accept(boost::asio::buffer(head_), [self = this->shared_from_this(),
                                                  opened = std::move(opened)](boost::system::error_code ec) mutable {
      self->head_ = {};
      if (ec) return self->drop();
      opened(std::move(self));
    });
  }

  // The client's side: the opening handshake for `target` at `authority`, with no header of
  // its own.
  void handshake(std::string authority, std::string target, WebSocketOpened done) {
    namespace websocket = boost::beast::websocket;
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& req) { req.erase(boost::beast::http::field::user_agent); }));
    authority_ = std::move(authority);
    target_ = std::move(target);
    ws_.async_handshake(
        authority_, target_,
        [self = this->shared_from_this(), done = std::move(done)](boost::system::error_code ec) mutable {
          if (ec) {
            self->drop();
            return done(nullptr);
          }
          done(std::move(self));
        });
  }

  boost::asio::io_context::executor_type loop() const override { return loop_; }

  void receive(Received done) override {
    buffer_.consume(buffer_.size());
    if (options_.keep_limit < options_.message_limit || options_.frame_limit < options_.message_limit) {
      dropping_ = false;
      message_bytes_ = 0;
      return read_piece(std::move(done));
    }
    // A message that is already there is taken in place rather than after the loop's next poll.
    ws_.async_read(buffer_,
                   boost::asio::bind_executor(in_place_, [self = this->shared_from_this(), done = std::move(done)](
                                                             boost::system::error_code ec, std::size_t) mutable {
                     if (ec) return done(std::nullopt);
                     done(self->message(false));
                   }));
  }

  void send(bool text, std::string_view data, Sent done) override {
    if (closing_ || gone_) {
      boost::asio::post(loop_, [done = std::move(done)]() mutable { done(false); });
      return;
    }
    writing_ = true;
    ws_.text(text);
    ws_.async_write(boost::asio::buffer(data), [self = this->shared_from_this(), done = std::move(done)](
                                                   boost::system::error_code ec, std::size_t) mutable {
      self->writing_ = false;
      done(!ec);
      if (self->close_waits_) self->send_close();
    });
  }

  void close(CloseCode code) override {
    if (closing_ || gone_) return;
    closing_ = true;
    close_code_ = code;
    if (!writing_) return send_close();
    close_waits_ = true;
    grace_.expires_after(kCloseGrace);
    grace_.async_wait([self = this->shared_from_this()](boost::system::error_code ec) {
      if (!ec) self->drop();
    });
  }

  void drop() override {
    gone_ = true;
    close_waits_ = false;
    grace_.cancel();
    auto& socket = boost::beast::get_lowest_layer(ws_);
    boost::system::error_code ignored;
    if (socket.is_open()) socket.close(ignored);
  }

  void post(std::move_only_function<void()> job) override { boost::asio::post(loop_, std::move(job)); }

 private:
  // How long a closing connection waits for the send under way.
  static constexpr std::chrono::seconds kCloseGrace{10};

  // Pieces of a message until it is done, each kept only while the message is within the
  // keep limit.
  void read_piece(Received done) {
    // The layer checks a frame's announced length against what the message may still take when
    // it reads the frame's header, and a read ends at a frame's end: so the message's bytes so
    // far plus one frame is the room, and a longer frame fails the connection (close 1009).
    const std::size_t frame = std::min(options_.frame_limit, options_.message_limit);
    ws_.read_message_max(std::min(options_.message_limit, message_bytes_ + frame));
    const std::size_t keep = std::min(options_.keep_limit, options_.message_limit);
    ws_.async_read_some(
        buffer_, keep + 1,
        boost::asio::bind_executor(in_place_, [self = this->shared_from_this(), done = std::move(done)](
                                                  boost::system::error_code ec, std::size_t got) mutable {
          if (ec) return done(std::nullopt);
          self->message_bytes_ += got;
          if (self->buffer_.size() > self->options_.keep_limit) self->dropping_ = true;
          if (self->dropping_) self->buffer_.consume(self->buffer_.size());
          if (!self->ws_.is_message_done()) return self->read_piece(std::move(done));
          done(self->message(self->dropping_));
        }));
  }

  WsMessage message(bool dropped) const {
    auto bytes = buffer_.cdata();
    return {ws_.got_text(), dropped, {static_cast<const char*>(bytes.data()), bytes.size()}};
  }

  void send_close() {
    close_waits_ = false;
    grace_.cancel();
    if (gone_) return;
    ws_.async_close(static_cast<boost::beast::websocket::close_code>(close_code_),
                    [self = this->shared_from_this()](boost::system::error_code) { self->drop(); });
  }

  boost::asio::io_context::executor_type loop_;
  InPlaceExecutor in_place_;
  boost::beast::websocket::stream<Stream> ws_;
  WebSocketOptions options_;
  boost::asio::steady_timer grace_;
  std::string head_;
  std::string authority_;
  std::string target_;
  boost::beast::flat_buffer buffer_;
  bool dropping_ = false;          // the message being read is over the keep limit
  std::size_t message_bytes_ = 0;  // of the message being read, dropped bytes included
  bool writing_ = false;           // a send is under way
  bool closing_ = false;           // `close` was asked
  bool close_waits_ = false;       // the close frame waits for the send under way
  bool gone_ = false;              // the connection is closed
  CloseCode close_code_ = CloseCode::normal;
};

// Takes an upgraded connection of the HTTP server, each transport's side in its own file.
class WebSocketUpgrade final : public Upgrade {
 public:
  WebSocketUpgrade(WebSocketOptions options, WebSocketOpened opened) : options_(options), opened_(std::move(opened)) {}
  void take_plain(boost::asio::ip::tcp::socket socket, HandOver request) override;
  void take_tls(TlsSocket socket, HandOver request) override;

 private:
  WebSocketOptions options_;
  WebSocketOpened opened_;
};

}  // namespace tes::net::detail
