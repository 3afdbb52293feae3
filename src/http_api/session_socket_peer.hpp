#pragma once
// One presence connection over a WebSocket of any stream kind, included only by the
// transport files that instantiate it (plain and TLS). Everything runs on the socket's own
// event loop: one read loop stamping what the peer sends onto the channel, one write loop
// copying the channel to the peer one text at a time (no queue of its own: the channel's
// ring is the only buffer). A peer that falls more than the ring behind, and every peer once
// the channel is closed, gets a close frame and then loses its socket; a peer that does not
// take the last text in time loses its socket without the frame.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "http_api/presence_channel.hpp"
#include "http_api/presence_messages.hpp"
#include "util/random.hpp"

namespace tes::http_api::detail {

template <class Stream>
class SessionSocketPeer : public std::enable_shared_from_this<SessionSocketPeer<Stream>> {
 public:
  SessionSocketPeer(Stream stream, std::shared_ptr<PresenceChannel> channel)
      : ws_(std::move(stream)),
        channel_(std::move(channel)),
        id_(new_uuid_v4()),
        color_(presence_color(id_)),
        grace_(ws_.get_executor()) {}

  // Takes the opening handshake from `head` (the request as read so far) and the stream.
  void start(std::string head) {
    namespace websocket = boost::beast::websocket;
    head_ = std::move(head);
    // Presence texts are small and frequent: each goes out at once.
    boost::beast::error_code ignored;
    boost::beast::get_lowest_layer(ws_).set_option(boost::asio::ip::tcp::no_delay(true), ignored);
    ws_.set_option(websocket::stream_base::timeout::suggested(boost::beast::role_type::server));
    ws_.read_message_max(kMessageMax);
    ws_.async_accept(boost::asio::buffer(head_), [self = this->shared_from_this()](boost::beast::error_code ec) {
      self->head_ = {};
      if (ec) return self->end();
      self->welcome();
    });
  }

 private:
  using CloseCode = boost::beast::websocket::close_code;
  // How long a closing connection waits for its last text to be taken.
  static constexpr std::chrono::seconds kCloseGrace{10};
  // What a peer may send: messages up to 64 MiB, made of frames of at most 16 MiB each.
  static constexpr std::uint64_t kMessageMax = std::uint64_t{64} * 1024 * 1024;
  static constexpr std::uint64_t kFrameMax = std::uint64_t{16} * 1024 * 1024;

  void welcome() {
    writing_ = presence_welcome(id_);
    write_busy_ = true;
    ws_.text(true);
    ws_.async_write(boost::asio::buffer(writing_),
                    [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t) {
                      self->write_busy_ = false;
                      if (ec) return self->end();
                      self->subscribe();
                    });
  }

  // Only after the welcome is out: the peer gets what is sent from here on, its own included.
  void subscribe() {
    receiver_.emplace(channel_->subscribe());
    std::weak_ptr<SessionSocketPeer> weak = this->shared_from_this();
    // Sends wake the write loop on its own event loop, one wake under way at a time.
    receiver_->on_ready([weak, loop = ws_.get_executor(), posted = std::make_shared<std::atomic<bool>>(false)] {
      if (posted->exchange(true)) return;
      boost::asio::post(loop, [weak, posted] {
        posted->store(false);
        if (auto self = weak.lock()) self->pump();
      });
    });
    read_next();
    pump();
  }

  // ---- the read loop
  void read_next() {
    // The layer checks a frame's announced length against what the message may still take when
    // it reads the frame's header, and a read ends at a frame's end: so the message's bytes so
    // far plus one frame is the room, and a longer frame fails the connection (close 1009).
    ws_.read_message_max(static_cast<std::size_t>(std::min(kMessageMax, message_bytes_ + kFrameMax)));
    ws_.async_read_some(read_buffer_, kPresenceMessageLimit + 1,
                        [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t) {
                          if (ec) return self->end();
                          self->take_piece();
                          self->read_next();
                        });
  }

  // A text longer than the limit, and every binary message, is dropped as it arrives.
  void take_piece() {
    const bool text = ws_.got_text();
    message_bytes_ += read_buffer_.size();
    if (text && !oversized_) {
      if (message_.size() + read_buffer_.size() > kPresenceMessageLimit) {
        oversized_ = true;
        message_.clear();
      } else {
        auto data = read_buffer_.cdata();
        message_.append(static_cast<const char*>(data.data()), data.size());
      }
    }
    read_buffer_.consume(read_buffer_.size());
    if (!ws_.is_message_done()) return;
    if (text && !oversized_)
      if (auto stamped = stamp_presence_message(message_, id_, color_)) channel_->send(std::move(*stamped));
    message_.clear();
    message_bytes_ = 0;
    oversized_ = false;
  }

  // ---- the write loop: the next text only once the last is written
  void pump() {
    if (ended_ || closing_) return;
    if (channel_->closed()) return shut(CloseCode::going_away);
    if (write_busy_ || !receiver_) return;
    auto next = receiver_->recv();
    using Kind = RingRecv<std::string>::Kind;
    switch (next.kind) {
      case Kind::Item:
        break;
      case Kind::Lagged:
        return shut(CloseCode::try_again_later);
      case Kind::Closed:
        return shut(CloseCode::going_away);
      case Kind::Empty:
        return;
    }
    writing_ = std::move(next.value);
    write_busy_ = true;
    ws_.async_write(boost::asio::buffer(writing_),
                    [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t) {
                      self->write_busy_ = false;
                      if (ec) return self->end();
                      if (self->closing_) return self->send_close();
                      self->pump();
                    });
  }

  // The close frame, then the socket. A text still being written goes first; the socket
  // goes without the frame when the peer does not take it in time.
  void shut(CloseCode code) {
    closing_ = true;
    close_code_ = code;
    receiver_.reset();
    if (!write_busy_) return send_close();
    grace_.expires_after(kCloseGrace);
    grace_.async_wait([self = this->shared_from_this()](boost::beast::error_code ec) {
      if (!ec) self->close_socket();
    });
  }

  void send_close() {
    grace_.cancel();
    ws_.async_close(close_code_, [self = this->shared_from_this()](boost::beast::error_code) { self->close_socket(); });
  }

  // The read loop has ended (the peer closed, or the connection failed): nothing more is sent.
  void end() {
    ended_ = true;
    receiver_.reset();
    grace_.cancel();
    close_socket();
  }

  void close_socket() {
    auto& socket = boost::beast::get_lowest_layer(ws_);
    boost::beast::error_code ignored;
    if (socket.is_open()) socket.close(ignored);
  }

  boost::beast::websocket::stream<Stream> ws_;
  std::shared_ptr<PresenceChannel> channel_;
  const std::string id_;
  const std::string_view color_;
  std::string head_;
  std::optional<PresenceReceiver> receiver_;
  boost::beast::flat_buffer read_buffer_;
  std::string message_;
  std::uint64_t message_bytes_ = 0;  // of the message being read, dropped bytes included
  bool oversized_ = false;
  std::string writing_;
  bool write_busy_ = false;
  bool closing_ = false;
  CloseCode close_code_ = CloseCode::normal;
  boost::asio::steady_timer grace_;
  bool ended_ = false;
};

template <class Stream>
void start_session_socket(Stream stream, std::string head, std::shared_ptr<PresenceChannel> channel) {
  std::make_shared<SessionSocketPeer<Stream>>(std::move(stream), std::move(channel))->start(std::move(head));
}

}  // namespace tes::http_api::detail
