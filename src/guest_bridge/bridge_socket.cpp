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

// Both sides: messages up to 64 MiB, every one kept whole.
constexpr net::WebSocketOptions kRelayed{};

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
                           self->pass(self->local_, self->remote_);
                           self->pass(self->remote_, self->local_);
                         });
  }

 private:
  // One direction: each whole message is sent on, text as text and binary as binary, before
  // the next is read.
  void pass(const std::shared_ptr<WebSocket>& from, const std::shared_ptr<WebSocket>& to) {
    from->receive([self = shared_from_this(), from, to](std::optional<net::WsMessage> message) {
      if (!message || self->ended_) return self->end();
      to->send(message->text, message->data, [self, from, to](bool sent) {
        if (!sent || self->ended_) return self->end();
        self->pass(from, to);
      });
    });
  }

  // Drops both connections without a close message; what is still pending fails and lets go.
  void end() {
    if (ended_) return;
    ended_ = true;
    local_->drop();
    if (remote_) remote_->drop();
  }

  std::shared_ptr<WebSocket> local_;
  std::shared_ptr<WebSocket> remote_;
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
