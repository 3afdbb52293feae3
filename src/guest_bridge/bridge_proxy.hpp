#pragma once
// Forwarding one request of the guest bridge to the host's session server over HTTPS.
#include "guest_bridge/bridge_state.hpp"
#include "net/http_message.hpp"

namespace tes {

// Request bodies the bridge takes, at most.
inline constexpr std::size_t kBridgeBodyLimit = 64uz * 1024 * 1024;

// Sends the request to "https://{host}{target}" with only its first authorization,
// content-type and accept headers and its body, and answers the host's status with only its
// content-type and cache-control, its body relayed piece by piece as it arrives. The bridge's
// own failures are plain text: 400 for a body over the limit or where the method takes none,
// 502 "bridge: {why}" when no answer head came from the host. No time limit applies. The
// request's body, and what is held for it, go once the body has been sent.
void bridge_proxy(const BridgeState& state, net::HttpRequest request, net::Reply reply);

// A plain-text answer of the bridge itself.
net::HttpResponse bridge_failure(int status, std::string text);

}  // namespace tes
