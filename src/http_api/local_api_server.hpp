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
// The local API's transport settings: bodies of 2 MiB, and open connections capped at a
// quarter of the descriptor limit (1024 at most), so the rest of the program keeps its own.
net::HttpServerOptions local_api_options();

// Binds "127.0.0.1:{port}" and serves the local API there; the error is the system's text.
// The guard judges each request on its head; the change publisher and the router follow.
Result<std::unique_ptr<net::HttpServer>> start_local_api(ApiState state, std::uint16_t port,
                                                         net::HttpServerOptions options = local_api_options());

// The start-up task: binds and starts the local API on the runtime, then returns; the server
// lives until the process ends. It writes "[Tessarin API] Listening on http://ADDR" or
// "[Tessarin API] Failed to bind on ADDR: ERROR" to the standard error stream.
void serve_local_api_until_exit(EventSink& events, std::shared_ptr<SharedAppState> app,
                                std::shared_ptr<ChangeBus> change_bus, std::uint16_t port);

}  // namespace tes::http_api
