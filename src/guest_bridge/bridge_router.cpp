/*
 * Answers OPTIONS requests itself and sends other requests to the WebSocket relay or the proxy, by
 * path. Both get a reply already wrapped to add the CORS header, so neither has to set it.
 */
#include "guest_bridge/bridge_router.hpp"

#include <memory>
#include <utility>

#include "guest_bridge/bridge_proxy.hpp"
#include "guest_bridge/bridge_socket.hpp"
#include "guest_bridge/bridge_state.hpp"
#include "net/http_message.hpp"

namespace tes {
namespace {

net::HttpResponse preflight_answer() {
  net::HttpResponse res;
  res.headers = {{"access-control-allow-origin", "*"},
                 {"access-control-allow-methods", "*"},
                 {"access-control-allow-headers", "authorization,content-type"}};
  return res;
}

}  // namespace

net::Handler bridge_router(std::shared_ptr<const BridgeState> state) {
  return [state = std::move(state)](net::HttpRequest request, net::Reply reply) {
    // Preflights never reach the host.
    if (request.method == "OPTIONS") return reply(preflight_answer());
    // The proxy does not copy an allow-origin header from the host, so adding one here does not
    // double it.
    net::Reply with_origin([reply = std::move(reply)](net::HttpResponse res) mutable {
      res.headers.push_back({"access-control-allow-origin", "*"});
      reply(std::move(res));
    });
    if (request.path() == "/ws") return bridge_socket(*state, request, std::move(with_origin));
    bridge_proxy(*state, std::move(request), std::move(with_origin));
  };
}

}  // namespace tes
