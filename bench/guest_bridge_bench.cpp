// The guest bridge against going to the host directly, each figure beside its floor in the
// same run: WebSocket messages per second through the bridge's relay to a TLS echo host and
// to a hosted session's presence socket, against the same connections made to them over
// TLS, and the echo host's connections through a plain TCP byte proxy as the floor that any
// relay has on this machine; and GET /api/graph of a generated graph (10,000 nodes, 20,000
// edges by default) through the bridge, against the same request to the session server over
// TLS, each on a new connection, the two taken in turn after a few untimed turns. One such
// request's time on this shared machine swings between about 50 and 90 ms either way from one
// turn to the next, its processor time with it (a fixed job of one thread swings as much), so
// the figure is the median of many turns' ratios: of 15 it fell anywhere in 0.72 to 1.09. The
// echo host's figures are medians of `repeats` alternating runs. The presence socket's are the
// best of 2 * `repeats` + 1 alternating runs of half the messages, each on a new connection
// after one untimed run each way: its one connection is a peer's thread and one or two server
// loops passing each text on, and where the scheduler puts those threads for a connection's
// life sets its rate (the same way's runs differ by 1.5x, round after round, not by stalls),
// so a median of few runs takes either speed at random for either way; the best run of each
// compares the two at the placement that suits them.
//
//   guest_bridge_bench [connections=8] [messages=100000] [repeats=3] [nodes=10000] [edges=20000] [runs=61]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/tabs.hpp"
#include "bench_session.hpp"
#include "bench_timing.hpp"
#include "commands/graph_import.hpp"
#include "generated_graph.hpp"
#include "guest_bridge/bridge_slot.hpp"
#include "records/graph_export.hpp"
#include "support/http_client.hpp"
#include "support/tls_client.hpp"
#include "support/ws_client.hpp"
#include "support/ws_test_host.hpp"
#include "tcp_byte_proxy.hpp"
#include "tls/tls_config.hpp"
#include "ws_rounds.hpp"

using namespace tes;
using namespace tes::bench;

namespace {

// Texts each connection keeps in flight: sent in one go, then read back.
constexpr int kWindow = 64;
// Untimed GET /api/graph turns before the timed ones.
constexpr int kGetWarmTurns = 3;

// Each way of opening the connections in turn, `repeats` times, each way's runs summed up by
// `pick` (median, best), in that order.
std::vector<Rate> compare(const std::vector<std::function<Peers()>>& ways, const std::string& text, long messages,
                          int repeats, Rate (*pick)(const std::vector<Rate>&)) {
  std::vector<std::vector<Rate>> rates(ways.size());
  for (int i = 0; i < repeats; ++i) {
    for (std::size_t w = 0; w < ways.size(); ++w) {
      const Peers peers = ways[w]();
      const Round round{kWindow, kWindow};
      const Rate rate = read_rate(peers, round, rounds_for(messages, peers.size(), round), text);
      if (rate.per_second == 0) give_up("WebSocket run", "a connection failed");
      rates[w].push_back(rate);
    }
  }
  std::vector<Rate> picked;
  picked.reserve(rates.size());
  for (const auto& r : rates) picked.push_back(pick(r));
  return picked;
}

Rate median_of(const std::vector<Rate>& rates) { return median(rates); }

// A figure beside the direct one: both rates, their ratio and both costs per message.
void print_row(const char* what, Rate direct, Rate other, const char* note) {
  std::printf("%-40s %10.0f %10.0f %7.2f %10.1f %10.1f  %s\n", what, direct.per_second, other.per_second,
              other.per_second / direct.per_second, direct.cpu_us, other.cpu_us, note);
}

}  // namespace

int main(int argc, char** argv) {
  const int connections = argc > 1 ? std::atoi(argv[1]) : 8;
  const long messages = argc > 2 ? std::atol(argv[2]) : 100000;
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
  const int node_count = argc > 4 ? std::atoi(argv[4]) : 10000;
  const int edge_count = argc > 5 ? std::atoi(argv[5]) : 20000;
  const int runs = argc > 6 ? std::atoi(argv[6]) : 61;

  BenchSession session;
  test::WsTestHost echo;
  BridgeSlot to_echo, to_session;
  const std::uint16_t echo_bridge = BenchSession::start_bridge(to_echo, echo.address(), echo.fingerprint());
  const std::uint16_t session_bridge = session.start_bridge(to_session);
  const std::string token_query = std::string("/ws?token=") + kSessionToken;

  // The echo host: `connections` connections at once, each echoing its own texts.
  const std::string stamped = stamped_peer_text();
  // The same TLS connections to the echo host through the byte proxy: what any relay reaches here.
  const TcpByteProxy proxy(echo.port());
  const auto to_echo_over = [&](std::uint16_t port) {
    return open_peers(
        connections,
        [&](test::WsClient& c) { return c.open_tls("127.0.0.1", port, echo.fingerprint(), "/ws?token=T"); }, false);
  };
  const std::vector<Rate> echoed = compare(
      {[&] { return to_echo_over(echo.port()); },
       [&] {
         return open_peers(connections, [&](test::WsClient& c) { return c.open(echo_bridge, "/ws?token=T"); }, false);
       },
       [&] { return to_echo_over(proxy.port()); }},
      stamped, messages, repeats, median_of);
  // The presence socket: one peer, which gets its own stamped texts back; one untimed run
  // each way first.
  const int presence_runs = 2 * repeats + 1;
  const std::function<Peers()> presence_direct = [&] {
    return open_peers(
        1,
        [&](test::WsClient& c) { return c.open_tls(session.address, session.port, session.fingerprint, token_query); },
        true);
  };
  const std::function<Peers()> presence_bridged = [&] {
    return open_peers(1, [&](test::WsClient& c) { return c.open(session_bridge, token_query); }, true);
  };
  (void)compare({presence_direct, presence_bridged}, kPeerText, messages / 10, 1, best);
  const std::vector<Rate> presence =
      compare({presence_direct, presence_bridged}, kPeerText, messages / 2, presence_runs, best);

  // GET /api/graph of the session's tab.
  const GraphExport graph = generated_graph(node_count, edge_count);
  {
    auto guard = session.app->lock();
    if (auto imported = import_graph_export(*active_connection(*guard).value(), graph); !imported)
      give_up("import", imported.error());
  }
  const test::ClientRequest get_graph{.method = "GET",
                                      .target = "/api/graph",
                                      .headers = {{"Authorization", std::string("Bearer ") + kSessionToken}},
                                      .body = {}};
  std::size_t direct_bytes = 0, bridged_bytes = 0;
  const TlsConfig pinned = pinned_client_config(session.fingerprint);
  // The document's length but for its export time, whose fraction of a second is written
  // without its trailing zeros: two answers of the same graph differ by a few bytes there.
  const auto length_but_time = [](const std::string& body) {
    const std::string key = "\"exportedAt\":\"";
    const std::size_t at = body.find(key);
    const std::size_t end = at == std::string::npos ? at : body.find('"', at + key.size());
    return end == std::string::npos ? body.size() : body.size() - (end - at - key.size());
  };
  // A failed answer ends the program, saying what came.
  const auto whole = [&](const char* way, const test::HttpAnswer& a, std::size_t expected) {
    const std::size_t length = length_but_time(a.body);
    if (a.status == 200 && a.complete && (expected == 0 || length == expected)) return true;
    std::fprintf(stderr, "GET %s: status %d, %zu bytes but the export time (%zu expected), %s\n", way, a.status, length,
                 expected, a.complete ? "complete" : "cut short");
    return false;
  };
  const auto get_direct = [&] {
    test::TlsClient client(session.address, session.port, pinned, test::kAlpnHttp1);
    auto a = client.http1(session.port, get_graph);
    if (!whole("direct", a, bridged_bytes)) return false;
    direct_bytes = length_but_time(a.body);
    return true;
  };
  const auto get_bridged = [&] {
    auto a = test::http1(session_bridge, get_graph);
    if (!whole("through the bridge", a, direct_bytes)) return false;
    bridged_bytes = length_but_time(a.body);
    return true;
  };
  // A few untimed turns first, so that neither way pays alone for what the first requests warm
  // (the database's pages, the memory the answer is written into, the loops and pool threads
  // that each way's requests land on).
  for (int i = 0; i < kGetWarmTurns; ++i)
    if (!get_direct() || !get_bridged()) return 1;
  // Taken in turn, so that a slow phase of a shared machine weighs on both.
  const PairTiming get_ms = time_pair_ms(runs, get_direct, get_bridged);
  const Timing direct_ms = get_ms.first, bridged_ms = get_ms.second;

  std::printf("%d connections to the echo host, %d texts in flight on each, %ld messages a run, median of %d\n",
              connections, kWindow, messages, repeats);
  std::printf("%-40s %10s %10s %7s %10s %10s\n", "WebSocket messages/s", "direct", "relayed", "ratio", "CPU us/msg",
              "relayed");
  print_row("  TLS echo host, through the bridge", echoed[0], echoed[1], "(goal >= 0.8)");
  print_row("  TLS echo host, through a byte proxy", echoed[0], echoed[2], "(floor: any relay)");
  std::printf("session presence socket, one peer: %ld messages a run, best of %d\n", messages / 2, presence_runs);
  print_row("  session presence socket, one peer", presence[0], presence[1], "(goal >= 0.8)");
  std::printf("GET /api/graph: %d nodes, %d edges, %.1f MiB, %d runs each, new connection per request\n", node_count,
              edge_count, static_cast<double>(direct_bytes) / 1048576.0, runs);
  std::printf("%-44s %12s %12s\n", "", "median ms", "least ms");
  std::printf("%-44s %12.1f %12.1f\n", "  direct to the session server (TLS)", direct_ms.median, direct_ms.least);
  std::printf("%-44s %12.1f %12.1f\n", "  through the bridge", bridged_ms.median, bridged_ms.least);
  std::printf("%-44s %12.2f %12s\n", "  bridge speed / direct, of the medians", direct_ms.median / bridged_ms.median,
              "");
  std::printf("%-44s %12.2f %12s  (goal >= 0.85)\n", "  bridge speed / direct, median of the turns", get_ms.ratio, "");
  const auto target = [](const char* what, double goal, double today) {
    std::printf("target: %s at least %.2f of direct; today %.2f (%s)\n", what, goal, today,
                today >= goal ? "met" : "not met");
  };
  target("WebSocket messages through the bridge's relay", 0.8, echoed[1].per_second / echoed[0].per_second);
  target("presence through the bridge", 0.8, presence[1].per_second / presence[0].per_second);
  target("GET /api/graph through the bridge", 0.85, get_ms.ratio);
  std::printf("load average %s\n", load_average().c_str());
  return 0;
}
