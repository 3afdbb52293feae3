#pragma once
// The request bodies the guest bridge reads: none where the host's routes take none, and,
// together, no more than a budget while they are read and sent on to the host.
#include <cstddef>

#include "guest_bridge/bridge_proxy.hpp"
#include "net/http_server.hpp"

namespace tes {

// Bytes of request bodies that one bridge holds at once: two bodies of the largest size.
inline constexpr std::size_t kBridgeBodyBudget = 2 * kBridgeBodyLimit;

// Decides on each request at its head, before any of its body is read: one that announces a
// body with a method that carries none to the host (GET, HEAD, DELETE, OPTIONS) is answered
// 400 "bridge: request body too large"; one whose announced body (the largest, when it does
// not tell its length) does not fit in what is left of `budget` is answered 503. An admitted
// body's share is held in the request until the bridge has sent the body on.
net::HeadCheck bridge_body_check(std::size_t budget = kBridgeBodyBudget);

// Whether requests with this method take a body on the host.
bool method_takes_body(std::string_view method);

}  // namespace tes
