#pragma once
// Messages per second over WebSocket connections kept in step: in each round every peer
// sends its texts, then reads what it is due (its own texts back from an echo, every peer's
// from a fan-out), and waits for the others. No connection is ever more than one round
// behind, so a channel with room for more than one round's messages never drops a reader.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.hpp"
#include "session/presence_messages.hpp"
#include "support/ws_client.hpp"

namespace tes::bench {

using Peers = std::vector<std::unique_ptr<test::WsClient>>;

struct Round {
  int sends = 0;  // texts each peer sends per round
  int reads = 0;  // texts each peer reads per round
};

struct Rate {
  double per_second = 0;  // messages read
  double cpu_us = 0;      // the program's processor time per message read, servers and peers together
};

// Messages read over `rounds` rounds; per_second is 0 when a connection failed or a read did
// not come within its 10 s.
inline Rate read_rate(const Peers& peers, Round round, int rounds, const std::string& text) {
  std::atomic<bool> failed{false};
  std::chrono::steady_clock::time_point start;
  double cpu_start = 0;
  int phase = 0;
  // The clocks start once every peer's thread is up.
  std::barrier step(static_cast<std::ptrdiff_t>(peers.size()), [&]() noexcept {
    if (phase++ != 0) return;
    start = std::chrono::steady_clock::now();
    cpu_start = process_cpu_seconds();
  });
  std::vector<std::thread> threads;
  threads.reserve(peers.size());
  for (const auto& peer : peers) {
    threads.emplace_back([&, client = peer.get()] {
      step.arrive_and_wait();
      for (int r = 0; r < rounds; ++r) {
        bool ok = !failed;
        for (int i = 0; ok && i < round.sends; ++i) ok = client->send(text);
        for (int i = 0; ok && i < round.reads; ++i) ok = client->read().has_value();
        if (!ok) {
          failed = true;
          step.arrive_and_drop();
          return;
        }
        step.arrive_and_wait();
      }
    });
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = process_cpu_seconds() - cpu_start;
  if (failed) return {};
  const double read = static_cast<double>(peers.size()) * round.reads * rounds;
  return {read / seconds, cpu * 1e6 / read};
}

// Rounds enough for about `messages` reads in all.
inline int rounds_for(long messages, std::size_t peers, Round round) {
  const long per_round = static_cast<long>(peers) * round.reads;
  return static_cast<int>(std::max(1L, messages / per_round));
}

// What the web interface sends as it moves over the canvas with two items selected.
inline const std::string kPeerText =
    R"({"marquee":null,"name":"Bench peer","sel":["node-000001","node-000002"],"x":1234.5,"y":678.25})";

// The same text as the presence socket delivers it, stamped with an id and its colour.
inline std::string stamped_peer_text() {
  const std::string id = "123e4567-e89b-42d3-a456-426614174000";
  return session::stamp_presence_message(kPeerText, id, session::presence_color(id)).value();
}

// `count` connections, each opened by `open`; with `welcomed`, each has read its first message
// (a presence socket's welcome). A connection that does not open ends the program.
inline Peers open_peers(int count, const std::function<bool(test::WsClient&)>& open, bool welcomed) {
  Peers peers;
  for (int i = 0; i < count; ++i) {
    auto peer = std::make_unique<test::WsClient>();
    if (!open(*peer) || (welcomed && !peer->read())) {
      std::fprintf(stderr, "WebSocket connection %d did not open\n", i);
      std::exit(1);
    }
    peers.push_back(std::move(peer));
  }
  return peers;
}

// The median of each figure on its own.
inline Rate median(std::vector<Rate> rates) {
  const auto middle = [&](auto member) {
    std::vector<double> values;
    values.reserve(rates.size());
    for (const Rate& r : rates) values.push_back(r.*member);
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
  };
  return {middle(&Rate::per_second), middle(&Rate::cpu_us)};
}

// The run that read fastest, with its own cost.
inline Rate best(const std::vector<Rate>& rates) {
  Rate top;
  for (const Rate& r : rates)
    if (r.per_second > top.per_second) top = r;
  return top;
}

}  // namespace tes::bench
