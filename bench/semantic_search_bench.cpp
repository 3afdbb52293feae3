// POST /api/search/semantic over a loopback server with 10,000 nodes whose 768-float vectors
// are cached, the embeddings endpoint (a fake on loopback) answering the query alone; beside
// it the in-process steps (the candidate query with the decoding of the vectors; scoring and
// sorting) and the floor: one plain SELECT of the blobs and a plain cosine loop. The median
// and the least time of several runs, in milliseconds, and the ratio to the floor; the route
// and its floor are timed in turn, and its target compares them run by run (the median of
// the runs' ratios).
//
//   semantic_search_bench [nodes=10000] [dim=768] [runs=7]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/tab_database.hpp"
#include "app/tabs.hpp"
#include "bench_timing.hpp"
#include "commands/graph_export.hpp"
#include "db/sqlite.hpp"
#include "embeddings/embed_config.hpp"
#include "embeddings/embeddings.hpp"
#include "http_api/api_state.hpp"
#include "http_api/local_api_server.hpp"
#include "http_api/semantic_candidates.hpp"
#include "http_api/semantic_scoring.hpp"
#include "support/fake_embeddings.hpp"
#include "util/result.hpp"

using namespace tes;
using namespace tes::http_api;
using tes::bench::request;
using tes::bench::time_ms;
using tes::bench::Timing;

namespace {

constexpr const char* kModel = "bench-model";

std::vector<float> random_vector(std::mt19937& random, int dim) {
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> v(static_cast<std::size_t>(dim));
  for (auto& x : v) x = value(random);
  return v;
}

// Nodes with a current cached vector each, in one transaction.
bool fill(db::Connection& conn, int node_count, int dim, std::mt19937& random) {
  auto run = [&]() -> Status {
    TRY(conn.exec("BEGIN"));
    db::Statement node = TRY(conn.prepare(
        "INSERT INTO nodes (id, title, description, date_added) VALUES (?1, ?2, ?3, '2025-01-01T00:00:00Z')"));
    db::Statement vec = TRY(conn.prepare("INSERT INTO node_embeddings VALUES (?1, ?2, ?3, ?4, ?5)"));
    for (int i = 0; i < node_count; ++i) {
      const std::string id = "node-" + std::to_string(i);
      const std::string title = "Node " + std::to_string(i);
      const std::string description = "Generated node number " + std::to_string(i) + " with a short description.";
      node.bind_all(id, title, description);
      TRY(node.run());
      node.reset();
      const auto blob = encode_embedding_blob(random_vector(random, dim));
      vec.bind_all(id, kModel, embedding_content_hash(kModel, title, description), dim, db::Blob{blob});
      TRY(vec.run());
      vec.reset();
    }
    return conn.exec("COMMIT");
  };
  return static_cast<bool>(run());
}

// The floor: the blobs read with one plain statement, each scored by a plain cosine loop.
bool floor_scores(db::Connection& conn, const std::vector<float>& q, std::vector<float>& scores) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(conn.handle(), "SELECT vec FROM node_embeddings", -1, &stmt, nullptr) != SQLITE_OK)
    return false;
  scores.clear();
  std::vector<float> v(q.size());
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0));
    if (bytes != q.size() * 4) continue;
    std::memcpy(v.data(), sqlite3_column_blob(stmt, 0), bytes);
    float dot = 0, a = 0, b = 0;
    for (std::size_t k = 0; k < q.size(); ++k) {
      dot += q[k] * v[k];
      a += q[k] * q[k];
      b += v[k] * v[k];
    }
    scores.push_back(dot / (std::sqrt(a) * std::sqrt(b)));
  }
  sqlite3_finalize(stmt);
  return !scores.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const int node_count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int dim = argc > 2 ? std::atoi(argv[2]) : 768;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;

  const bench::BenchFolder folder;
  const std::filesystem::path& dir = folder.path();
  auto app = std::make_shared<SharedAppState>(AppState{"", dir, {}});
  std::mt19937 random(7);
  {
    auto guard = app->lock();
    (void)open_tab_database(*guard, "Search", "00000000-0000-0000-0000-000000000001", graph_hash_of).value();
    if (!fill(*active_connection(*guard).value(), node_count, dim, random)) return 1;
  }

  const std::vector<float> query = random_vector(random, dim);
  test::FakeEmbeddings endpoint;
  endpoint.answer_with([&](const std::vector<std::string>&) { return test::FakeEmbeddings::vectors({query}); });
  {
    std::ofstream(dir / kEmbedConfigFileName)
        << embed_config_file_text({.enabled = true, .url = endpoint.url(), .model = kModel, .api_key = ""});
  }
  auto server = start_local_api(ApiState{nullptr, app}, 0);
  if (!server) return std::fprintf(stderr, "bind: %s\n", server.error().c_str()), 1;
  const std::uint16_t port = (*server)->port();

  // The route and its floor in turn (the floor: one plain SELECT of the blobs and a cosine loop).
  std::vector<float> scores;
  const auto [http_ms, floor_ms, http_ratio] = bench::time_pair_ms(
      runs,
      [&] {
        auto a = request(port, "POST", "/api/search/semantic", R"({"query":"q","limit":10})");
        return a.status == 200 && endpoint.requests().back().input.size() == 1;
      },
      [&] {
        auto guard = app->lock();
        return floor_scores(*active_connection(*guard).value(), query, scores);
      });

  const EmbedConfig config{.enabled = true, .url = endpoint.url(), .model = kModel, .api_key = ""};
  const Timing fetch_ms = time_ms(runs, [&] {
    auto data = fetch_embeddings(config, std::vector<std::string>{"q"});
    return data && data->size() == 1;
  });

  SearchPlan plan;
  const Timing load_ms = time_ms(runs, [&] {
    auto guard = app->lock();
    auto rows = load_embedding_candidates(*active_connection(*guard).value(), kModel);
    if (!rows) return false;
    plan = plan_search(std::move(*rows), kModel);
    return plan.stale.empty() && plan.candidates.size() == static_cast<std::size_t>(node_count);
  });
  std::vector<SearchCandidate> candidates;
  const Timing score_ms = time_ms(
      runs, [&] { candidates = plan.candidates; },
      [&] {
        auto hits = score_semantic_hits(std::move(candidates), plan.vectors, query);
        rank_semantic_hits(hits, 10);
        return hits.size() == 10;
      });
  // The scores alone, and one read of the decoded vectors (every word, or-ed together).
  const Timing cosine_ms = time_ms(runs, [&] {
    std::size_t scored = 0;
    for (const auto& shelf : plan.vectors.shelves()) scored += shelf_scores(shelf, query).size();
    return scored == static_cast<std::size_t>(node_count);
  });
  std::uint64_t seen = 0;
  const Timing read_ms = time_ms(runs, [&] {
    for (const auto& shelf : plan.vectors.shelves()) {
      std::vector<std::uint64_t> words(8);
      const std::size_t count = shelf.lanes.size() * sizeof(float) / sizeof(std::uint64_t) / 8 * 8;
      const auto* bytes = reinterpret_cast<const unsigned char*>(shelf.lanes.data());
      for (std::size_t at = 0; at < count; at += 8)
        for (std::size_t j = 0; j < 8; ++j) {
          std::uint64_t word;
          std::memcpy(&word, bytes + (at + j) * sizeof word, sizeof word);
          words[j] |= word;
        }
      for (std::uint64_t w : words) seen |= w;
    }
    return true;
  });

  std::printf("%d nodes, %d floats each, %d runs each\n", node_count, dim, runs);
  std::printf("%-56s %10s %10s %8s\n", "step", "median ms", "least ms", "÷ floor");
  const auto row = [&](const char* what, Timing t) {
    std::printf("%-56s %10.2f %10.2f %8.2f\n", what, t.median, t.least, t.median / floor_ms.median);
  };
  row("POST /api/search/semantic over loopback", http_ms);
  row("  the endpoint's answer to the query alone", fetch_ms);
  row("  candidate query and decoding (in process)", load_ms);
  row("  scoring and sorting (in process)", score_ms);
  row("    the scores alone", cosine_ms);
  row("    one read of the decoded vectors", read_ms);
  row("floor: one SELECT of the blobs, a plain cosine loop", floor_ms);
  const auto target = [](const char* what, double goal, double today) {
    std::printf("target: %s at most %.1f×; today %.2f× (%s)\n", what, goal, today, today <= goal ? "met" : "not met");
  };
  target("POST /api/search/semantic beside the floor", 2.0, http_ratio);
  target("the scores beside one read of the vectors", 2.0, cosine_ms.median / read_ms.median);
  std::printf("load average %s (read check %llx)\n", bench::load_average().c_str(),
              static_cast<unsigned long long>(seen & 1));
  server->reset();
  return 0;
}
