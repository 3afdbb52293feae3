#pragma once
// The local API: its router behind its layers, served on 127.0.0.1.
#include <cstdint>
#include <memory>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/event_sink.hpp"
#include "http_api/api_state.hpp"
#include "net/http_server.hpp"

namespace tes::http_api {

// Every request passes the guard, then the change publisher, then `routes`.
net::Handler local_api_layers(ApiState state, std::uint16_t port, net::Handler routes);
// The layers over the local API's router (the route's handler, or the router's own 404
// and 405).
net::Handler local_api_handler(ApiState state, std::uint16_t port);

// Binds "127.0.0.1:{port}" and serves the local API there; the error is the system's text.
// Request bodies are limited to 2 MiB.
Result<std::unique_ptr<net::HttpServer>> start_local_api(ApiState state, std::uint16_t port);

// The start-up task: binds and starts the local API on the runtime, then returns; the server
// lives until the process ends. It writes "[Tessarin API] Listening on http://ADDR" or
// "[Tessarin API] Failed to bind on ADDR: ERROR" to the standard error stream.
void serve_local_api_until_exit(EventSink& events, std::shared_ptr<SharedAppState> app,
                                std::shared_ptr<ChangeBus> change_bus, std::uint16_t port);

}  // namespace tes::http_api
