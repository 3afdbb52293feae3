/*
 * Puts the local API on the loopback interface and keeps it there. start_local_api binds first,
 * then builds the router and the publisher around it, and starts serving last, with the guard
 * passed separately as the head check. serve_local_api_until_exit calls it at start-up, reports
 * the outcome and gives up ownership of the running server.
 */
#include "http_api/local_api_server.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/event_sink.hpp"
#include "http_api/api_state.hpp"
#include "http_api/change_publisher.hpp"
#include "http_api/local_api_guard.hpp"
#include "http_api/local_api_routes.hpp"
#include "http_api/router.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "util/open_file_limit.hpp"
#include "util/result.hpp"

namespace tes::http_api {
namespace {

// The whole line goes out in one write, so lines from different threads do not mix.
void log_line(const std::string& line) {
  std::string text = "[Tessarin API] " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

// Layers are wrapped from the inside out: the guard is added last and so sees a request first, and
// a refused request never reaches the publisher.
net::Handler local_api_layers(ApiState state, std::uint16_t port, net::Handler routes) {
  auto published = publish_api_change(state, std::move(routes));
  return guard_local_api(std::move(state), port, std::move(published));
}

net::HttpServerOptions local_api_options() {
  net::HttpServerOptions options;
  options.body_limit = http_readers::kLocalApiBodyLimit;
  // A limit of 1024 descriptors allows 256 connections; 32 would give 8 and is raised to 16, 8192
  // would give 2048 and is cut to 1024.
  options.max_connections = std::clamp<std::size_t>(open_file_limit() / 4, 16, 1024);
  return options;
}

Result<std::unique_ptr<net::HttpServer>> start_local_api(ApiState state, std::uint16_t port,
                                                         net::HttpServerOptions options) {
  auto server = TRY(net::HttpServer::bind("127.0.0.1", port, std::move(options)));
  auto serving = serve_router(local_api_router(state));
  auto routes = publish_api_change(state, std::move(serving.handler));
  // The port is asked of the bound server because the guard compares it with the Host header: an
  // argument of 0 would match no real address.
  server->start(std::move(routes), guard_local_api_heads(std::move(state), server->port()),
                std::move(serving.takes_body));
  return server;
}

void serve_local_api_until_exit(EventSink& events, std::shared_ptr<SharedAppState> app,
                                std::shared_ptr<ChangeBus> change_bus, std::uint16_t port) {
  std::string address = "127.0.0.1:" + std::to_string(port);
  // The state holds the plain address of `events`, so the sink must live as long as the server,
  // which here means until the process ends.
  auto server = start_local_api(ApiState{&events, std::move(app), std::move(change_bus)}, port);
  if (!server) {
    log_line("Failed to bind on " + address + ": " + server.error());
    return;
  }
  // The configured address, also for port 0.
  log_line("Listening on http://" + address);
  // Nothing stops the server: it ends with the process. It stays reachable from a list that
  // is never destroyed, so leak checkers do not count it.
  static auto* running = new std::vector<net::HttpServer*>;
  static std::mutex running_mutex;
  std::lock_guard lock(running_mutex);
  running->push_back(server->release());
}

}  // namespace tes::http_api
