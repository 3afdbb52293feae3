#pragma once
// The guest bridge's router behind its CORS layer.
#include <memory>

#include "guest_bridge/bridge_state.hpp"
#include "net/http_message.hpp"

namespace tes {

// Every OPTIONS request is answered here (200, empty, any origin, any method, the request
// headers authorization and content-type); every other answer gets allow-origin "*". `/ws` is
// relayed to the host's presence socket, the rest forwarded to the host.
net::Handler bridge_router(std::shared_ptr<const BridgeState> state);

}  // namespace tes
