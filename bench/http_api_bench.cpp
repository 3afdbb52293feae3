// Requests per second of the local API over kept-alive HTTP/1.1 connections: GET /api/ping
// (no configuration read, no job) and a small JSON route (one blocking job under the
// application lock, a JSON answer) with the guard's configuration read and without.
//
//   http_api_bench [connections=64] [threads=8] [requests per connection=2000]
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "bench_local_api.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/local_api_guard.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "records/graph_stats.hpp"
#include "support/http_client.hpp"
#include "util/result.hpp"

using namespace tes;
using namespace tes::http_api;

namespace {

// Reads one answer with a Content-Length; false on any failure or another status.
bool read_answer(int fd, std::string& buf, const std::string& expect_status) {
  char chunk[8192];
  for (;;) {
    auto end = buf.find("\r\n\r\n");
    if (end != std::string::npos) {
      auto cl = buf.find("Content-Length: ");
      if (cl == std::string::npos || cl > end) return false;
      std::size_t len = std::strtoul(buf.c_str() + cl + 16, nullptr, 10);
      if (buf.size() >= end + 4 + len) {
        bool ok = buf.compare(9, 3, expect_status) == 0;
        buf.erase(0, end + 4 + len);
        return ok;
      }
    }
    auto n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buf.append(chunk, n);
  }
}

// Requests per second.
double run(const char* name, std::uint16_t port, const std::string& request, int connections, int threads,
           int per_connection) {
  std::atomic<long> done{0}, failed{0};
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      // Each thread keeps one request in flight on each of its connections.
      std::vector<int> fds;
      std::vector<std::string> bufs;
      for (int c = t; c < connections; c += threads) {
        fds.push_back(test::connect_loopback(port));
        bufs.emplace_back();
      }
      for (int i = 0; i < per_connection; ++i) {
        std::vector<bool> sent(fds.size());
        for (std::size_t k = 0; k < fds.size(); ++k) sent[k] = fds[k] >= 0 && test::send_all(fds[k], request);
        for (std::size_t k = 0; k < fds.size(); ++k) {
          if (sent[k] && read_answer(fds[k], bufs[k], "200")) ++done;
          else ++failed;
        }
      }
      for (int fd : fds)
        if (fd >= 0) ::close(fd);
    });
  }
  for (auto& w : workers) w.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-28s %8ld requests  %6ld failed  %8.3f s  %10.0f req/s\n", name, done.load(), failed.load(), seconds,
              static_cast<double>(done.load()) / seconds);
  return static_cast<double>(done.load()) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int connections = argc > 1 ? std::atoi(argv[1]) : 64;
  int threads = argc > 2 ? std::atoi(argv[2]) : 8;
  int per_connection = argc > 3 ? std::atoi(argv[3]) : 2000;

  const bench::BenchLocalApi local("bench-token");
  const ApiState& state = local.state;

  // A small JSON route through the whole frame: a job holding the application lock and a
  // written record, behind the guard with its configuration read, and without it.
  const auto small_router = [state] {
    Router r;
    r.route("GET", "/api/small", [state](RouteRequest, net::Reply reply) {
      run_state_job<GraphStats>(
          state.app, kDbLockPoisoned,
          [](AppState& app) -> Result<GraphStats> {
            return GraphStats{static_cast<std::int64_t>(app.tabs.size()), 2, 3, 4, 5};
          },
          [reply = std::move(reply)](const Result<GraphStats>& r) mutable { reply(answer_json(r, 200)); });
    });
    return to_handler(std::move(r));
  };
  auto guarded = net::HttpServer::bind("127.0.0.1", 0);
  auto unguarded = net::HttpServer::bind("127.0.0.1", 0);
  if (!guarded || !unguarded) return 1;
  (*guarded)->start(guard_local_api(state, (*guarded)->port(), small_router()));
  (*unguarded)->start(small_router());

  auto request = [](std::uint16_t port, const char* path) {
    return std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nAuthorization: Bearer bench-token\r\n\r\n";
  };
  std::printf("%d connections, %d client threads, %d requests each\n", connections, threads, per_connection);
  run("GET /api/ping", local.port(), request(local.port(), "/api/ping"), connections, threads, per_connection);
  const double with_guard = run("GET /api/small (guarded job)", (*guarded)->port(),
                                request((*guarded)->port(), "/api/small"), connections, threads, per_connection);
  const double without = run("GET /api/small (unguarded job)", (*unguarded)->port(),
                             request((*unguarded)->port(), "/api/small"), connections, threads, per_connection);
  std::printf("%-28s %8.2f\n", "guarded / unguarded", with_guard / without);
  return 0;
}
