// The relay between a local WebSocket and the host's, both on the local connection's loop.
#include "guest_bridge/bridge_socket.hpp"

#include <boost/asio/bind_executor.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include "guest_bridge/host_url.hpp"
#include "guest_bridge/pinned_dial.hpp"
#include "net/eager_socket.hpp"
#include "net/in_place.hpp"
#include "net/upgrade.hpp"
#include "util/panic.hpp"

namespace tes {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

// Messages up to 64 MiB on both sides.
constexpr std::size_t kMessageLimit = 64uz * 1024 * 1024;

class Relay : public std::enable_shared_from_this<Relay> {
 public:
  Relay(tcp::socket socket, BridgeState state, std::string suffix)
      : in_place_(own_loop(socket)), local_(std::move(socket)), state_(std::move(state)), suffix_(std::move(suffix)) {
    local_.read_message_max(kMessageLimit);
  }

  // Answers the opening handshake (its head and what followed it are in `bytes`), then dials.
  void start(std::string bytes) {
    opening_ = std::move(bytes);
    local_.async_accept(asio::buffer(opening_), [self = shared_from_this()](boost::system::error_code ec) {
      self->opening_.clear();
      if (ec) return self->end();
      self->dial();
    });
  }

 private:
  void dial() {
    auto url = read_host_url("wss://" + state_.host + "/ws" + suffix_);
    if (!url) return end();
    dial_pinned_eager(local_.get_executor(), url->host, url->port, state_.tls,
                      [self = shared_from_this(), authority = url->authority,
                       target = url->target](Result<std::unique_ptr<net::EagerTlsSocket>> dialled) mutable {
                        if (!dialled || self->ended_) return self->end();
                        self->handshake(std::move(**dialled), std::move(authority), std::move(target));
                      });
  }

  void handshake(net::EagerTlsSocket stream, std::string authority, std::string target) {
    remote_.emplace(std::move(stream));
    remote_->read_message_max(kMessageLimit);
    // The opening handshake carries nothing of the local request and no header of its own.
    remote_->set_option(websocket::stream_base::decorator(
        [](websocket::request_type& req) { req.erase(beast::http::field::user_agent); }));
    authority_ = std::move(authority);
    target_ = std::move(target);
    remote_->async_handshake(authority_, target_, [self = shared_from_this()](boost::system::error_code ec) {
      if (ec || self->ended_) return self->end();
      self->pass(self->local_, *self->remote_, self->up_);
      self->pass(*self->remote_, self->local_, self->down_);
    });
  }

  // The loop the connection came on, which the relay keeps.
  static asio::io_context::executor_type own_loop(tcp::socket& socket) {
    auto* loop = socket.get_executor().target<asio::io_context::executor_type>();
    if (!loop) throw Panic("the bridge's connection is not on an event loop");
    return *loop;
  }

  // One direction: each whole message is sent on before the next is read. A message that is
  // already there is taken in place rather than after the loop's next poll.
  template <class From, class To>
  void pass(From& from, To& to, beast::flat_buffer& buffer) {
    from.async_read(buffer, asio::bind_executor(in_place_, [self = shared_from_this(), &from, &to, &buffer](
                                                               boost::system::error_code ec, std::size_t) {
                      if (ec || self->ended_) return self->end();
                      to.text(from.got_text());
                      to.async_write(buffer.data(),
                                     [self, &from, &to, &buffer](boost::system::error_code ec, std::size_t) {
                                       if (ec || self->ended_) return self->end();
                                       buffer.consume(buffer.size());
                                       self->pass(from, to, buffer);
                                     });
                    }));
  }

  // Drops both connections without a close message; what is still pending fails and lets go.
  void end() {
    if (ended_) return;
    ended_ = true;
    boost::system::error_code ignored;
    beast::get_lowest_layer(local_).close(ignored);
    if (remote_) beast::get_lowest_layer(*remote_).close(ignored);
  }

  net::InPlaceExecutor in_place_;
  // Both sides write at once: a message the kernel takes is done without a trip round the loop.
  websocket::stream<net::EagerSocket> local_;
  std::optional<websocket::stream<net::EagerTlsSocket>> remote_;
  BridgeState state_;
  std::string suffix_;
  std::string opening_;
  std::string authority_;
  std::string target_;
  beast::flat_buffer up_;
  beast::flat_buffer down_;
  bool ended_ = false;
};

class RelayTaker final : public net::Upgrade {
 public:
  RelayTaker(BridgeState state, std::string suffix) : state_(std::move(state)), suffix_(std::move(suffix)) {}

  void take_plain(tcp::socket socket, net::HandOver request) override {
    std::make_shared<Relay>(std::move(socket), std::move(state_), std::move(suffix_))->start(std::move(request.bytes));
  }

 private:
  BridgeState state_;
  std::string suffix_;
};

}  // namespace

void bridge_socket(const BridgeState& state, const net::HttpRequest& request, net::Reply reply) {
  std::string suffix;
  if (auto query = request.query()) suffix = "?" + std::string(*query);
  net::HttpResponse res;
  // What a client that cannot be taken over (HTTP/2) is answered.
  res.status = 426;
  res.upgrade = std::make_shared<RelayTaker>(state, std::move(suffix));
  reply(std::move(res));
}

}  // namespace tes
