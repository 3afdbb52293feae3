#include "http_api/session_socket_route.hpp"

#include <memory>

#include "http_api/session_socket.hpp"

namespace tes::http_api {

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
