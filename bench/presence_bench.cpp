// Stamped presence messages delivered per second to 8 and 32 peers of a hosted session on
// loopback, each peer connected directly over TLS and each through a guest bridge of its own,
// beside a bare TLS WebSocket echo of the same text to as many connections. In each round
// every peer sends `128 / peers` texts and reads every peer's (128 in all); to the echo each
// sends 128 and reads them back. Medians of `repeats` runs, taken in turn.
//
//   presence_bench [messages=200000] [repeats=3]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_session.hpp"
#include "bench_timing.hpp"
#include "guest_bridge/bridge_slot.hpp"
#include "support/ws_client.hpp"
#include "support/ws_test_host.hpp"
#include "ws_rounds.hpp"

using namespace tes;
using namespace tes::bench;

namespace {

// What each peer reads per round: half the presence channel's room, so that no reader,
// at most one round behind, is ever dropped.
constexpr int kReadsPerRound = 128;

}  // namespace

int main(int argc, char** argv) {
  const long messages = argc > 1 ? std::atol(argv[1]) : 200000;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;

  BenchSession session;
  test::WsTestHost echo;
  const std::string token_query = std::string("/ws?token=") + kSessionToken;
  const std::string stamped = stamped_peer_text();

  std::printf("%ld messages delivered a run, median of %d; %d read by each peer per round\n", messages, repeats,
              kReadsPerRound);
  std::printf("%6s %10s %10s %10s %8s %8s %8s %8s %8s\n", "", "messages/s", "", "", "direct/", "bridged/", "CPU us/msg",
              "", "");
  std::printf("%6s %10s %10s %10s %8s %8s %8s %8s %8s\n", "peers", "echo", "direct", "bridged", "echo", "direct",
              "echo", "direct", "bridged");
  std::vector<std::pair<int, double>> bridged_ratios;
  for (const int count : {8, 32}) {
    std::vector<std::unique_ptr<BridgeSlot>> bridges;
    std::vector<std::uint16_t> bridge_ports;
    for (int i = 0; i < count; ++i) {
      bridges.push_back(std::make_unique<BridgeSlot>());
      bridge_ports.push_back(session.start_bridge(*bridges.back()));
    }
    const Round fan_out{kReadsPerRound / count, kReadsPerRound};
    const Round echoed{kReadsPerRound, kReadsPerRound};
    std::vector<Rate> e, d, b;
    for (int i = 0; i < repeats; ++i) {
      auto run = [&](const Peers& peers, Round round, const std::string& text) {
        const Rate rate = read_rate(peers, round, rounds_for(messages, peers.size(), round), text);
        if (rate.per_second == 0) give_up("WebSocket run", "a connection failed");
        return rate;
      };
      e.push_back(run(open_peers(
                          count,
                          [&](test::WsClient& c) {
                            return c.open_tls("127.0.0.1", echo.port(), echo.fingerprint(), "/ws?token=T");
                          },
                          false),
                      echoed, stamped));
      d.push_back(run(open_peers(
                          count,
                          [&](test::WsClient& c) {
                            return c.open_tls(session.address, session.port, session.fingerprint, token_query);
                          },
                          true),
                      fan_out, kPeerText));
      int next = 0;
      b.push_back(run(open_peers(
                          count, [&](test::WsClient& c) { return c.open(bridge_ports[next++], token_query); }, true),
                      fan_out, kPeerText));
    }
    const Rate echo_rate = median(e), direct = median(d), bridged = median(b);
    bridged_ratios.emplace_back(count, bridged.per_second / direct.per_second);
    std::printf("%6d %10.0f %10.0f %10.0f %8.2f %8.2f %8.1f %8.1f %8.1f\n", count, echo_rate.per_second,
                direct.per_second, bridged.per_second, direct.per_second / echo_rate.per_second,
                bridged.per_second / direct.per_second, echo_rate.cpu_us, direct.cpu_us, bridged.cpu_us);
  }
  std::printf("goals: direct/echo >= 0.5, bridged/direct >= 0.8\n");
  for (const auto& [count, ratio] : bridged_ratios)
    std::printf("target: presence to %d peers through bridges at least 0.80 of direct; today %.2f (%s)\n", count, ratio,
                ratio >= 0.8 ? "met" : "not met");
  std::printf("load average %s\n", load_average().c_str());
  return 0;
}
