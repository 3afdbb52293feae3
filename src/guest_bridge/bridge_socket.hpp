#pragma once
// The guest bridge's `/ws`: a local WebSocket relayed to the host's presence socket over TLS
// pinned to the host's certificate.
#include "guest_bridge/bridge_state.hpp"
#include "net/http_message.hpp"

namespace tes {

// Takes the connection over and answers 101 at once; then dials "wss://{host}/ws{suffix}",
// the suffix being "?" and the local query as it came (none without one), and relays whole
// messages both ways, text as text and binary as binary. Pings and pongs stay on their own
// side and closes are not passed on: the first side to end ends both connections. Nothing in
// the program keeps the relay; stopping the bridge leaves it running.
void bridge_socket(const BridgeState& state, const net::HttpRequest& request, net::Reply reply);

}  // namespace tes
