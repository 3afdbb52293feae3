#pragma once
// The local HTTP API server task: binds 127.0.0.1 at the configured port and serves.
#include <cstdint>
#include <memory>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/event_sink.hpp"

namespace tes {

// Binds and starts the local API on the runtime, then returns; the server lives until the
// process ends. It writes "[Tessarin API] Listening on http://ADDR" or
// "[Tessarin API] Failed to bind on ADDR: ERROR" to the standard error stream.
void serve_local_api(EventSink& events, std::shared_ptr<SharedAppState> app,
                     std::shared_ptr<ChangeBus> change_bus, std::uint16_t port);

}  // namespace tes
