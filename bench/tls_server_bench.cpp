// Requests per second of GET /api/ping over TLS (HTTP/1.1 and HTTP/2, kept alive) against
// the local API's plain HTTP/1.1 and the same route on a plain server. HTTP/2 connections
// keep several streams in flight at once.
//
//   tls_server_bench [connections=32] [threads=4] [requests per connection=2000] [streams=8]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench_local_api.hpp"
#include "http_api/local_api_routes.hpp"
#include "http_api/router.hpp"
#include "net/http_server.hpp"
#include "support/http_client.hpp"
#include "support/tls_client.hpp"
#include "tls/session_certificate.hpp"
#include "tls/tls_config.hpp"

using namespace tes;
using namespace tes::http_api;

namespace {

// Times one small request against three local servers and prints each rate, then four ratios
// between them. main starts the servers and calls run once per protocol, one run after another, so
// that no two measurements overlap. Within a run, each thread owns its own clients, and the
// threads share only the request and two atomic counters.
struct Settings {
  int connections = 32;
  int threads = 4;
  int per_connection = 2000;
  int streams = 8;
};

// One client connection, plain or TLS.
struct Client {
  // Either this or tls is set before channel() is called; with neither, channel() would
  // dereference an empty optional.
  std::optional<test::Socket> plain;
  std::unique_ptr<test::TlsClient> tls;
  std::string buffer;
  // Built on the channel of plain or tls and declared after both, so it is destroyed before the
  // connection it uses.
  std::unique_ptr<test::Http2Client> h2;
  test::ByteChannel channel() { return tls ? tls->channel() : test::fd_channel(plain->fd); }
};

// Requests per second.
double run(const char* name, std::uint16_t port, const TlsConfig* tls, bool h2, const Settings& s) {
  // Counts answers from every worker; atomic because the threads add to them without a lock.
  std::atomic<long> done{0}, failed{0};
  const test::ClientRequest ping{
      .method = "GET", .target = "/api/ping", .headers = {{"Authorization", "Bearer bench-token"}}, .body = {}};
  const std::string bytes = test::http1_bytes(port, ping);
  // The clock starts before the threads do, so connecting and TLS handshakes count towards the
  // time; more requests per connection dilute that share.
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(s.threads));
  for (int t = 0; t < s.threads; ++t) {
    // t is copied because the loop changes it while the thread runs; the references stay valid
    // because run joins the workers before it returns.
    workers.emplace_back([&, t] {
      std::vector<std::unique_ptr<Client>> clients;
      // Deals connections out in strides: with 32 connections and 4 threads, thread 1 takes 1, 5,
      // 9 and so on up to 29, eight in all.
      for (int c = t; c < s.connections; c += s.threads) {
        auto client = std::make_unique<Client>();
        if (tls) client->tls = std::make_unique<test::TlsClient>(port, *tls, h2 ? test::kAlpnH2 : test::kAlpnHttp1);
        else client->plain.emplace(test::connect_loopback(port));
        if (h2) client->h2 = std::make_unique<test::Http2Client>(client->channel(), port);
        clients.push_back(std::move(client));
      }
      if (!h2) {
        // One request in flight on each connection.
        for (int i = 0; i < s.per_connection; ++i) {
          // Sends on every connection before reading from any, so one thread keeps all its
          // connections busy at once.
          for (auto& c : clients) c->channel().send(bytes);
          for (auto& c : clients) {
            bool keep = false;
            auto answer = test::read_http1_answer(c->channel().read_more, c->buffer, false, keep);
            ++(answer.status == 200 ? done : failed);
          }
        }
        return;
      }
      // Works in whole batches, so the total rounds up: 2000 requests with 7 streams make 286
      // batches, 2002 requests. The rate stays right because it uses the counted answers.
      for (int i = 0; i < s.per_connection; i += s.streams) {
        std::vector<std::vector<std::int32_t>> ids(clients.size());
        for (std::size_t k = 0; k < clients.size(); ++k)
          for (int j = 0; j < s.streams; ++j) ids[k].push_back(clients[k]->h2->submit(ping));
        for (std::size_t k = 0; k < clients.size(); ++k)
          for (auto id : ids[k]) {
            ++(clients[k]->h2->wait(id).status == 200 ? done : failed);
            clients[k]->h2->forget(id);
          }
      }
    });
  }
  for (auto& w : workers) w.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Only answers with status 200 count, though time spent on failed ones is still in the divisor.
  double rate = static_cast<double>(done.load()) / seconds;
  std::printf("%-34s %8ld requests  %6ld failed  %8.3f s  %10.0f req/s\n", name, done.load(), failed.load(), seconds,
              rate);
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (argc > 1) s.connections = std::atoi(argv[1]);
  if (argc > 2) s.threads = std::atoi(argv[2]);
  if (argc > 3) s.per_connection = std::atoi(argv[3]);
  // At least 1, since a step of 0 would keep the HTTP/2 batch loop from ever advancing.
  if (argc > 4) s.streams = std::max(1, std::atoi(argv[4]));

  // The token must match the Bearer header that run sends.
  const bench::BenchLocalApi local("bench-token");

  auto identity = generate_session_certificate("127.0.0.1");
  if (!identity) return std::fprintf(stderr, "certificate: %s\n", identity.error().c_str()), 1;
  auto server_config = session_server_config(identity->certificate, identity->private_key);
  if (!server_config) return std::fprintf(stderr, "TLS: %s\n", server_config.error().c_str()), 1;
  const TlsConfig pinned = pinned_client_config(identity->fingerprint);
  // Makes a new router on each call, because to_handler takes it by move and two servers need one
  // each.
  auto ping_only = [] {
    Router r;
    r.route("GET", "/api/ping", api_ping);
    return to_handler(std::move(r));
  };
  net::HttpServerOptions tls_options;
  tls_options.tls = *server_config;
  auto plain = net::HttpServer::bind("127.0.0.1", 0);
  auto tls = net::HttpServer::bind("127.0.0.1", 0, tls_options);
  if (!plain || !tls) return 1;
  (*plain)->start(ping_only());
  (*tls)->start(ping_only());

  std::printf("%d connections, %d client threads, %d requests each, %d HTTP/2 streams in flight\n", s.connections,
              s.threads, s.per_connection, s.streams);
  const double local_rate = run("local API, plain HTTP/1.1", local.port(), nullptr, false, s);
  const double plain_h1 = run("ping server, plain HTTP/1.1", (*plain)->port(), nullptr, false, s);
  const double plain_h2 = run("ping server, plain HTTP/2", (*plain)->port(), nullptr, true, s);
  const double tls_h1 = run("ping server, TLS HTTP/1.1", (*tls)->port(), &pinned, false, s);
  const double tls_h2 = run("ping server, TLS HTTP/2", (*tls)->port(), &pinned, true, s);
  std::printf("%-34s %8.2f\n", "TLS HTTP/1.1 / local API", tls_h1 / local_rate);
  std::printf("%-34s %8.2f\n", "TLS HTTP/2 / local API", tls_h2 / local_rate);
  std::printf("%-34s %8.2f\n", "TLS HTTP/1.1 / plain HTTP/1.1", tls_h1 / plain_h1);
  std::printf("%-34s %8.2f\n", "TLS HTTP/2 / plain HTTP/2", tls_h2 / plain_h2);
  return 0;
}
