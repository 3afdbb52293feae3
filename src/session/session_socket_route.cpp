#include "session/session_socket_route.hpp"

#include <optional>
#include <utility>

#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "net/http_message.hpp"
#include "session/presence_rate.hpp"
#include "session/session_socket.hpp"

namespace tes::session {

http_api::RouteHandler api_session_socket(const http_api::ApiState& state, std::optional<PresenceRate> rate) {
  return [channel = state.presence, rate](http_api::RouteRequest, net::Reply reply) {
    net::HttpResponse response;
    if (!channel) {
      response.status = 404;
    } else {
      // Sent only where no upgrade can be (HTTP/2); over HTTP/1.1 the socket answers the handshake.
      response.status = 400;
      response.upgrade = presence_upgrade(channel, rate);
    }
    reply(std::move(response));
  };
}

}  // namespace tes::session
