#include "http_api/session_socket_route.hpp"

#include <memory>
#include <utility>

#include "http_api/session_socket.hpp"
#include "net/tls_socket.hpp"
#include "net/upgrade.hpp"

namespace tes::http_api {

namespace {

// Takes an upgraded connection into the presence channel, whichever transport it came on.
class PresenceUpgrade : public net::Upgrade {
 public:
  explicit PresenceUpgrade(std::shared_ptr<PresenceChannel> channel) : channel_(std::move(channel)) {}
  void take_plain(boost::asio::ip::tcp::socket socket, net::HandOver request) override {
    session_socket_task(std::move(socket), std::move(request.bytes), channel_);
  }
  void take_tls(net::TlsSocket socket, net::HandOver request) override {
    session_socket_task(std::move(socket), std::move(request.bytes), channel_);
  }

 private:
  std::shared_ptr<PresenceChannel> channel_;
};

}  // namespace

RouteHandler api_session_socket(const ApiState& state) {
  return [channel = state.presence](RouteRequest, net::Reply reply) {
    net::HttpResponse response;
    if (!channel) {
      response.status = 404;
    } else {
      // Sent only where no upgrade can be (HTTP/2); over HTTP/1.1 the socket answers the handshake.
      response.status = 400;
      response.upgrade = std::make_shared<PresenceUpgrade>(channel);
    }
    reply(std::move(response));
  };
}

}  // namespace tes::http_api
