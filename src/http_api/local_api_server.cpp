#include "http_api/local_api_server.hpp"

#include "http_api/guard_local_api.hpp"
#include "http_api/local_api_routes.hpp"
#include "http_readers/body_frame.hpp"

namespace tes::http_api {

net::Handler local_api_handler(ApiState state, std::uint16_t port) {
  auto routes = to_handler(local_api_router(state));
  return guard_local_api(std::move(state), port, std::move(routes));
}

Result<std::unique_ptr<net::HttpServer>> start_local_api(ApiState state, std::uint16_t port) {
  auto server = TRY(net::HttpServer::bind("127.0.0.1", port, {.body_limit = http_readers::kLocalApiBodyLimit}));
  server->start(local_api_handler(std::move(state), server->port()));
  return server;
}

}  // namespace tes::http_api
