// One presence connection. Everything runs on the socket's own event loop: one read loop
// stamping what the peer sends onto the channel, one write loop copying the channel to the
// peer one text at a time (no queue of its own: the channel's ring is the only buffer). A peer
// that falls more than the ring behind, and every peer once the channel is closed, gets a close
// frame and then loses its socket; a peer that does not take the last text in time loses its
// socket without the frame. What a peer sends is held to its own allowance (presence_rate):
// beyond it its messages are dropped, and far beyond it its socket is dropped, so that no peer
// can push the others behind.
#include "session/session_socket.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/broadcast_ring.hpp"
#include "net/web_socket.hpp"
#include "session/presence_channel.hpp"
#include "session/presence_messages.hpp"
#include "session/presence_rate.hpp"
#include "util/random.hpp"

namespace tes::session {
namespace {

using net::CloseCode;

class PresencePeer : public std::enable_shared_from_this<PresencePeer> {
 public:
  PresencePeer(std::shared_ptr<net::WebSocket> socket, std::shared_ptr<PresenceChannel> channel,
               std::optional<PresenceRate> rate)
      : socket_(std::move(socket)), channel_(std::move(channel)), id_(new_uuid_v4()), color_(presence_color(id_)) {
    if (rate) allowance_.emplace(*rate, PresenceAllowance::Clock::now());
  }

  void welcome() {
    writing_ = presence_welcome(id_);
    write_busy_ = true;
    socket_->send(true, writing_, [self = shared_from_this()](bool sent) {
      self->write_busy_ = false;
      if (!sent) return self->end();
      self->subscribe();
    });
  }

 private:
  // Only after the welcome is out: the peer gets what is sent from here on, its own included.
  void subscribe() {
    receiver_.emplace(channel_->subscribe());
    std::weak_ptr<PresencePeer> weak = shared_from_this();
    // Sends wake the write loop on its own event loop, one wake under way at a time.
    receiver_->on_ready(
        [weak, socket = std::weak_ptr<net::WebSocket>(socket_), posted = std::make_shared<std::atomic<bool>>(false)] {
          if (posted->exchange(true)) return;
          auto open = socket.lock();
          if (!open) return;
          open->post([weak, posted] {
            posted->store(false);
            if (auto self = weak.lock()) self->pump();
          });
        });
    read_next();
    pump();
  }

  // ---- the read loop: texts over the limit, and binary messages, are dropped; every message
  // counts against the peer's allowance
  void read_next() {
    socket_->receive([self = shared_from_this()](std::optional<net::WsMessage> message) {
      if (!message) return self->end();
      using Verdict = PresenceAllowance::Verdict;
      const Verdict verdict =
          self->allowance_ ? self->allowance_->take(PresenceAllowance::Clock::now()) : Verdict::pass;
      if (verdict == Verdict::cut) return self->end();
      if (verdict == Verdict::pass && message->text && !message->dropped)
        if (auto stamped = stamp_presence_message(message->data, self->id_, self->color_))
          self->channel_->send(std::move(*stamped));
      self->read_next();
    });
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
    socket_->send(true, writing_, [self = shared_from_this()](bool sent) {
      self->write_busy_ = false;
      if (!sent) return self->end();
      self->pump();
    });
  }

  // The close frame once the text under way is written, then the socket.
  void shut(CloseCode code) {
    closing_ = true;
    receiver_.reset();
    socket_->close(code);
  }

  // The read loop has ended (the peer closed, the connection failed, or the peer sent far beyond
  // its allowance): nothing more is sent.
  void end() {
    ended_ = true;
    receiver_.reset();
    socket_->drop();
  }

  std::shared_ptr<net::WebSocket> socket_;
  std::shared_ptr<PresenceChannel> channel_;
  const std::string id_;
  const std::string_view color_;
  std::optional<PresenceAllowance> allowance_;  // none: no limit
  std::optional<PresenceReceiver> receiver_;
  std::string writing_;
  bool write_busy_ = false;
  bool closing_ = false;
  bool ended_ = false;
};

}  // namespace

std::shared_ptr<net::Upgrade> presence_upgrade(std::shared_ptr<PresenceChannel> channel,
                                               std::optional<PresenceRate> rate) {
  net::WebSocketOptions options;
  options.keep_limit = kPresenceMessageLimit;
  // What a peer may send: messages up to 64 MiB, made of frames of at most 16 MiB each.
  options.frame_limit = 16uz * 1024 * 1024;
  // Presence texts are small and frequent: each goes out at once.
  options.no_delay = true;
  options.server_timeouts = true;
  return net::accept_web_socket(options, [channel = std::move(channel), rate](std::shared_ptr<net::WebSocket> socket) {
    std::make_shared<PresencePeer>(std::move(socket), channel, rate)->welcome();
  });
}

}  // namespace tes::session
