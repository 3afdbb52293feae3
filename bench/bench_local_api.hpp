#pragma once
// The local API of one benchmark run: a projects folder with the API switched on under a key,
// the state its handlers share, and the server on 127.0.0.1 at a port the system chose.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_timing.hpp"
#include "http_api/api_state.hpp"
#include "http_api/local_api_server.hpp"
#include "net/http_server.hpp"

namespace tes::bench {

struct BenchLocalApi {
  // A failed start ends the program.
  explicit BenchLocalApi(std::string token) : folder(std::move(token)) {
    state.app->lock()->projects_dir = folder.path();
    auto started = http_api::start_local_api(state, 0);
    if (!started) {
      std::fprintf(stderr, "bind: %s\n", started.error().c_str());
      std::exit(1);
    }
    server = std::move(*started);
  }
  std::uint16_t port() const { return server->port(); }

  BenchFolder folder;
  http_api::ApiState state{nullptr, std::make_shared<SharedAppState>()};
  std::unique_ptr<net::HttpServer> server;
};

}  // namespace tes::bench
