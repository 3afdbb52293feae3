// The relay between a local WebSocket and the host's, both on the local connection's loop.
#include "guest_bridge/bridge_socket.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "guest_bridge/bridge_state.hpp"
#include "guest_bridge/host_url.hpp"
#include "net/http_message.hpp"
#include "net/web_socket.hpp"

namespace tes {
namespace {

using net::WebSocket;

// Both sides: messages up to 64 MiB, every one kept whole. What a turn of the loop relays
// goes out at once (the accepted side is the server's, which sends without delay too): the
// sockets already gather a turn's messages into one send, and holding that send back until
// the last is acknowledged would only add a wait to each message.
constexpr net::WebSocketOptions kRelayed{.no_delay = true};

class Relay : public std::enable_shared_from_this<Relay> {
 public:
  Relay(std::shared_ptr<WebSocket> local, BridgeState state, std::string suffix)
      : local_(std::move(local)), state_(std::move(state)), suffix_(std::move(suffix)) {}

  void dial() {
    auto url = read_host_url("wss://" + state_.host + "/ws" + suffix_);
    if (!url) return end();
    net::WebSocketAddress address{std::move(url->host), std::move(url->port), std::move(url->authority),
                                  std::move(url->target)};
    net::dial_web_socket(*local_, std::move(address), state_.tls, kRelayed,
                         [self = shared_from_this()](std::shared_ptr<WebSocket> remote) {
                           self->remote_ = std::move(remote);
                           if (!self->remote_ || self->ended_) return self->end();
                           self->pass(true);
                           self->pass(false);
                         });
  }

 private:
  // One direction: each whole message is sent on, text as text and binary as binary, before
  // the next is read. A message that has already arrived, and its send, complete within the
  // call: the next is then taken here, after they have returned, rather than inside them, so
  // that a run of arrived messages goes on at once (and out together) without the calls
  // nesting deeper with each message.
  void pass(bool up) {
    Way& way = up ? up_ : down_;
    WebSocket& from = up ? *local_ : *remote_;
    way.passing = true;
    do {
      way.again = false;
      // Only the relay is held: its two sockets are its own (one count to take and let go
      // per step, where holding both sockets too took three).
      from.receive([self = shared_from_this(), up](std::optional<net::WsMessage> message) mutable {
        if (!message || self->ended_) return self->end();
        WebSocket& to = up ? *self->remote_ : *self->local_;
        to.send(message->text, message->data, [self = std::move(self), up](bool sent) {
          if (!sent || self->ended_) return self->end();
          Way& way = up ? self->up_ : self->down_;
          if (way.passing) way.again = true;
          else self->pass(up);
        });
      });
    } while (way.again && !ended_);
    way.passing = false;
  }

  // Drops both connections without a close message; what is still pending fails and lets go.
  void end() {
    if (ended_) return;
    ended_ = true;
    local_->drop();
    if (remote_) remote_->drop();
  }

  // A direction's loop (`up`: local to remote): inside `pass`, and whether the next message is
  // for it to take.
  struct Way {
    bool passing = false;
    bool again = false;
  };

  std::shared_ptr<WebSocket> local_;
  std::shared_ptr<WebSocket> remote_;
  Way up_;    // local to remote
  Way down_;  // remote to local
  BridgeState state_;
  std::string suffix_;
  bool ended_ = false;
};

}  // namespace

void bridge_socket(const BridgeState& state, const net::HttpRequest& request, net::Reply reply) {
  std::string suffix;
  if (auto query = request.query()) suffix = "?" + std::string(*query);
  net::HttpResponse res;
  // What a client that cannot be taken over (HTTP/2) is answered.
  res.status = 426;
  res.upgrade = net::accept_web_socket(
      kRelayed, [state = state, suffix = std::move(suffix)](std::shared_ptr<WebSocket> local) mutable {
        std::make_shared<Relay>(std::move(local), std::move(state), std::move(suffix))->dial();
      });
  reply(std::move(res));
}

}  // namespace tes
