#pragma once
// Joining a hosted session: a plain-HTTP bridge on 127.0.0.1 that passes every request on to
// the host's session server over TLS pinned to the host's certificate fingerprint.
#include <string>

#include "guest_bridge/bridge_slot.hpp"
#include "util/result.hpp"

namespace tes {

// Stops the running bridge, then starts one for the host ("address:port") trusting only the
// certificate with that fingerprint; answers its base address "http://127.0.0.1:{port}".
// Opens no connection to the host.
Result<std::string> start_guest_bridge(BridgeSlot& bridge, const std::string& host, const std::string& fingerprint);

// Stops the running bridge, if any: its listener closes; requests and relays under way go on.
Status stop_guest_bridge(BridgeSlot& bridge);

}  // namespace tes
