/*
 * Starts and stops the local HTTP server that stands in for the host. The server lives in the
 * caller's slot: both functions move it out under the slot's lock and close its listener after
 * letting the lock go. A start then builds the shared state, binds, starts serving and only at the
 * end fills the slot.
 */
#include "guest_bridge/guest_bridge.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "guest_bridge/bridge_bodies.hpp"
#include "guest_bridge/bridge_proxy.hpp"
#include "guest_bridge/bridge_router.hpp"
#include "guest_bridge/bridge_slot.hpp"
#include "guest_bridge/bridge_state.hpp"
#include "net/http_server.hpp"
#include "net/lan_address.hpp"
#include "tls/tls_config.hpp"
#include "util/result.hpp"
#include "util/unicode.hpp"

namespace tes {
namespace {

// Closes a bridge's listener; the connections it accepted go on until their ends close them.
void cancel_bridge(std::unique_ptr<net::HttpServer> server) {
  if (server) server->stop_accepting();
}

net::HttpServerOptions bridge_options() {
  net::HttpServerOptions options;
  options.body_limit = kBridgeBodyLimit;
  options.connection_body_limit = kBridgeBodyLimit;
  return options;
}

}  // namespace

Result<std::string> start_guest_bridge(BridgeSlot& bridge, const std::string& host, const std::string& fingerprint) {
  std::unique_ptr<net::HttpServer> previous;
  {
    // A failed lock returns here, before the running server is touched.
    auto slot = TRY(bridge.server.lock_sound());
    previous = std::move(*slot);
  }
  // From here on the previous bridge is gone, whatever follows.
  cancel_bridge(std::move(previous));
  auto state = std::make_shared<BridgeState>();
  state->host = session_dial_host(trim_unicode_whitespace(host));
  // The inputs are checked after the old bridge was stopped, so a call with an empty host still
  // ends it.
  if (state->host.empty()) return fail("Missing host address.");
  const std::string pin = unicode_to_lower(trim_unicode_whitespace(fingerprint));
  if (pin.empty()) return fail("Missing host certificate fingerprint.");
  state->tls = pinned_client_config(pin);

  // Port 0 lets the system pick a free port, read back below for the returned address.
  auto server = TRY(net::HttpServer::bind("127.0.0.1", 0, bridge_options()));
  const std::uint16_t port = server->port();
  server->start(bridge_router(std::move(state)), bridge_body_check());

  std::unique_ptr<net::HttpServer> displaced;
  {
    auto slot = bridge.server.lock_sound();
    if (!slot) {
      // The new server is already started but in no slot, so it is stopped here before the error
      // goes out.
      cancel_bridge(std::move(server));
      return fail(slot.error());
    }
    displaced = std::exchange(**slot, std::move(server));
  }
  // Only a start that ended meanwhile can have put one there.
  cancel_bridge(std::move(displaced));
  return "http://127.0.0.1:" + std::to_string(port);
}

Status stop_guest_bridge(BridgeSlot& bridge) {
  std::unique_ptr<net::HttpServer> running;
  {
    auto slot = TRY(bridge.server.lock_sound());
    running = std::move(*slot);
  }
  cancel_bridge(std::move(running));
  return {};
}

}  // namespace tes
