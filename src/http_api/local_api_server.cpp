#include "http_api/local_api_server.hpp"

#include "http_api/change_publisher.hpp"
#include "http_api/guard_local_api.hpp"
#include "http_api/local_api_routes.hpp"
#include "http_readers/body_frame.hpp"

namespace tes::http_api {

net::Handler local_api_layers(ApiState state, std::uint16_t port, net::Handler routes) {
  auto published = publish_api_change(state, std::move(routes));
  return guard_local_api(std::move(state), port, std::move(published));
}

net::Handler local_api_handler(ApiState state, std::uint16_t port) {
  auto routes = to_handler(local_api_router(state));
  return local_api_layers(std::move(state), port, std::move(routes));
}

Result<std::unique_ptr<net::HttpServer>> start_local_api(ApiState state, std::uint16_t port) {
  auto server = TRY(net::HttpServer::bind("127.0.0.1", port, {.body_limit = http_readers::kLocalApiBodyLimit}));
  server->start(local_api_handler(std::move(state), server->port()));
  return server;
}

}  // namespace tes::http_api
