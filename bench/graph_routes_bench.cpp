// GET /api/graph and POST /api/import of a generated graph (10,000 nodes, 20,000 edges by
// default) over a loopback server with the routes' own handlers behind the guard, beside
// the floor: the same rows written with prepared INSERTs in one transaction and read back
// with one SELECT per table, in plain SQLite. The median and the least time of several
// runs, in milliseconds, with the ratios the targets name; and the process's resident memory
// while it answers GET /api/graph, beside its idle size and the document's.
//
//   graph_routes_bench [nodes=10000] [edges=20000] [runs=7]
#include <stdio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/tab_database.hpp"
#include "app/tabs.hpp"
#include "bench_timing.hpp"
#include "commands/graph_export.hpp"
#include "commands/graph_hash.hpp"
#include "commands/graph_import.hpp"
#include "commands/node_rows.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "generated_graph.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/graph_routes.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/local_api_guard.hpp"
#include "http_api/router.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/graph_export.hpp"
#include "records/node.hpp"
#include "support/http_client.hpp"
#include "util/result.hpp"

using namespace tes;
using namespace tes::http_api;
using tes::bench::generated_graph;
using tes::bench::PairTiming;
using tes::bench::request;
using tes::bench::time_ms;
using tes::bench::time_pair_ms;
using tes::bench::Timing;

namespace {

constexpr const char* kFirstBuiltin = "00000000-0000-0000-0000-000000000001";
// The document is larger than the local API's 2 MiB, so this server reads more.
constexpr std::size_t kBenchBodyLimit = 256uz * 1024 * 1024;

// The floor: the same node and edge rows, written and read with plain statements.
bool floor_write(db::Connection& conn, const GraphExport& g) {
  auto run = [&]() -> Status {
    TRY(conn.exec("BEGIN"));
    TRY(conn.exec("DELETE FROM edges; DELETE FROM nodes;"));
    db::Statement node = TRY(conn.prepare(
        "INSERT INTO nodes (" + db::column_names(kNodeColumns) +
        ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)"));
    for (const TesNode& n : g.nodes) {
      node.bind_all(n.id, n.title, n.description, n.event_date, n.date_added, n.x, n.y, n.color, n.confidence,
                    n.impact_magnitude, n.external_id, tags_to_json_text(n.tags), nullptr, n.is_pinned,
                    n.is_expand_pinned, n.z_order, n.kind, n.width, n.height, n.render_markdown, n.show_thumbnail);
      TRY(node.run());
      node.reset();
    }
    db::Statement edge = TRY(conn.prepare(
        "INSERT INTO edges (id, source_id, target_id, source_handle, target_handle, external_id, label, color, "
        "waypoints, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    for (const TesEdge& e : g.edges) {
      edge.bind_all(e.id, e.source_id, e.target_id, e.source_handle, e.target_handle, e.external_id, e.label, e.color,
                    nullptr, g.exported_at);
      TRY(edge.run());
      edge.reset();
    }
    return conn.exec("COMMIT");
  };
  return static_cast<bool>(run());
}

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in bytes; 0 when it cannot be read.
std::size_t status_bytes(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(key)) return static_cast<std::size_t>(std::atoll(line.c_str() + key.size())) * 1024;
  return 0;
}

// Starts the peak ("VmHWM") over again from the present resident size.
bool reset_peak_rss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}

}  // namespace

int main(int argc, char** argv) {
  const int node_count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int edge_count = argc > 2 ? std::atoi(argv[2]) : 20000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;

  const bench::BenchFolder folder;
  const std::filesystem::path& dir = folder.path();
  auto app = std::make_shared<SharedAppState>(AppState{"", dir, {}});
  std::string floor_tab;
  {
    auto guard = app->lock();
    floor_tab = open_tab_database(*guard, "Floor", kFirstBuiltin, graph_hash_of).value();
    (void)open_tab_database(*guard, "Routes", kFirstBuiltin, graph_hash_of).value();  // the active tab
  }
  const GraphExport graph = generated_graph(node_count, edge_count);
  {
    auto guard = app->lock();
    if (!import_graph_export(*active_connection(*guard).value(), graph)) return 1;
  }

  ApiState state{nullptr, app};
  Router router;
  router.route("GET", "/api/graph", with_state(state, api_get_graph));
  router.route("POST", "/api/import", [state](RouteRequest req, net::Reply reply) {
    import_graph(std::move(req), state, std::move(reply), kBenchBodyLimit);
  });
  // The transport alone: the same bytes answered, and taken, by routes that do nothing else.
  auto canned = std::make_shared<std::string>();
  router.route("GET", "/bench/bytes", [canned](RouteRequest, net::Reply reply) { reply(json_answer(200, *canned)); });
  router.route("POST", "/bench/bytes", [](RouteRequest, net::Reply reply) { reply(no_content()); });
  auto server = net::HttpServer::bind("127.0.0.1", 0, {.body_limit = kBenchBodyLimit});
  if (!server) return std::fprintf(stderr, "bind: %s\n", server.error().c_str()), 1;
  const std::uint16_t port = (*server)->port();
  (*server)->start(guard_local_api(state, port, to_handler(std::move(router))));

  std::string document;
  const Timing get_ms = time_ms(runs, [&] {
    auto a = request(port, "GET", "/api/graph");
    if (a.status != 200) return false;
    document = std::move(a.body);
    return true;
  });
  const Timing import_ms = time_ms(runs, [&] {
    auto a = request(port, "POST", "/api/import", document);
    return a.status == 204;
  });

  // Resident memory: idle after the runs above, and the peak while the server answers one
  // more GET /api/graph to a client in another process (curl), so that only the server's
  // memory counts.
  const std::size_t idle_rss = status_bytes("VmRSS:");
  const bool peak_known = reset_peak_rss();
  const std::string fetch = "curl -sf -o /dev/null http://127.0.0.1:" + std::to_string(port) + "/api/graph";
  if (std::system(fetch.c_str()) != 0) return std::fprintf(stderr, "curl failed\n"), 1;
  const std::size_t peak_rss = status_bytes("VmHWM:");

  // The first byte of GET /api/graph as curl sees it (median of the runs), and the resident
  // size after one more GET and after 100 in all.
  std::vector<double> first_bytes;
  std::size_t after_first = 0;
  for (int i = 1; i <= 100; ++i) {
    const std::string timed =
        "curl -sf -o /dev/null -w '%{time_starttransfer}' http://127.0.0.1:" + std::to_string(port) + "/api/graph";
    FILE* out = ::popen(timed.c_str(), "r");
    double seconds = -1;
    if (!out || std::fscanf(out, "%lf", &seconds) != 1) return std::fprintf(stderr, "curl failed\n"), 1;
    ::pclose(out);
    if (i <= runs) first_bytes.push_back(seconds * 1000.0);
    if (i == 1) after_first = status_bytes("VmRSS:");
  }
  const std::size_t after_hundred = status_bytes("VmRSS:");
  std::sort(first_bytes.begin(), first_bytes.end());
  const double first_byte_ms = first_bytes[first_bytes.size() / 2];

  *canned = document;
  const Timing get_bytes_ms = time_ms(runs, [&] {
    auto a = request(port, "GET", "/bench/bytes");
    return a.status == 200 && a.body.size() == document.size();
  });
  const Timing post_bytes_ms = time_ms(runs, [&] {
    auto a = request(port, "POST", "/bench/bytes", document);
    return a.status == 204;
  });

  // The same steps in process, without HTTP, to tell where the time goes.
  GraphExport built;
  const Timing build_ms = time_ms(runs, [&] {
    auto guard = app->lock();
    auto g = build_graph_export(*active_connection(*guard).value());
    if (g) built = std::move(*g);
    return g.has_value();
  });
  const Timing write_ms = time_ms(runs, [&] {
    std::string body;
    records::append_text(body, built);
    return body.size() > 0;
  });
  const Timing rows_ms = time_ms(runs, [&] {
    std::string body;
    auto guard = app->lock();
    return append_graph_export(*active_connection(*guard).value(), body).has_value() && !body.empty();
  });
  std::uint64_t hash = 0;
  // Against the compact write in turn, so that a slow phase of a shared machine weighs on both.
  const PairTiming hash_pair = time_pair_ms(
      runs,
      [&] {
        hash = graph_content_hash(built);
        return true;
      },
      [&] {
        std::string body;
        records::append_text(body, built);
        return body.size() > 0;
      });
  const Timing hash_ms = hash_pair.first;
  const Timing parse_ms = time_ms(runs, [&] { return http_readers::parse_body<GraphExport>(document).has_value(); });
  const Timing db_import_ms = time_ms(runs, [&] {
    auto guard = app->lock();
    return import_graph_export(*active_connection(*guard).value(), built).has_value();
  });

  std::size_t cells = 0;
  Timing floor_write_ms, floor_read_ms;
  {
    auto guard = app->lock();
    db::Connection& floor = guard->tabs.at(floor_tab).connection;
    floor_write_ms = time_ms(runs, [&] { return floor_write(floor, graph); });
    floor_read_ms = time_ms(runs, [&] {
      return bench::read_rows_as_text(
          floor, {"SELECT * FROM nodes ORDER BY date_added DESC", "SELECT * FROM edges ORDER BY created_at"}, cells);
    });
  }

  std::printf("%d nodes, %d edges, document %.1f MiB, %d runs each\n", node_count, edge_count,
              static_cast<double>(document.size()) / 1048576.0, runs);
  std::printf("%-50s %10s %10s\n", "step", "median ms", "least ms");
  const auto row = [](const char* what, Timing t) { std::printf("%-50s %10.1f %10.1f\n", what, t.median, t.least); };
  row("GET /api/graph over loopback", get_ms);
  std::printf("%-50s %10.2f %10s\n", "  ratio to SELECT + compact write + same bytes",
              get_ms.median / (floor_read_ms.median + write_ms.median + get_bytes_ms.median), "");
  row("  build_graph_export (in process)", build_ms);
  row("  write the compact JSON (in process)", write_ms);
  row("  append_graph_export: rows into the writer", rows_ms);
  std::printf("%-50s %10.2f %10s\n", "  ratio to SELECT + compact write",
              rows_ms.median / (floor_read_ms.median + write_ms.median), "");
  row("graph_content_hash (in process)", hash_ms);
  std::printf("%-50s %10.2f %10s\n", "  ratio to the compact write", hash_ms.median / write_ms.median, "");
  std::printf("%-50s %10.2f %10s\n", "  the same, turn by turn", hash_pair.ratio, "");
  row("floor: SELECT every node and edge row", floor_read_ms);
  row("floor: the same bytes from a route doing nothing", get_bytes_ms);
  row("POST /api/import over loopback", import_ms);
  row("  read the body as GraphExport (in process)", parse_ms);
  row("  import_graph_export (in process)", db_import_ms);
  row("floor: prepared INSERTs in one transaction", floor_write_ms);
  std::printf("%-50s %10.2f %10s\n", "  import_graph_export's ratio to it", db_import_ms.median / floor_write_ms.median,
              "");
  row("floor: the same bytes to a route doing nothing", post_bytes_ms);
  const double mib = 1048576.0;
  std::printf("resident: idle %.1f MiB, peak while answering GET /api/graph %s%.1f MiB (idle + %.2f documents)\n",
              static_cast<double>(idle_rss) / mib, peak_known ? "" : "(since start) ",
              static_cast<double>(peak_rss) / mib,
              (static_cast<double>(peak_rss) - static_cast<double>(idle_rss)) / static_cast<double>(document.size()));
  std::printf("content hash %016llx\n", static_cast<unsigned long long>(hash));
  std::printf("target: first byte of GET /api/graph at most 10 ms; today %.1f ms (%s)\n", first_byte_ms,
              first_byte_ms <= 10 ? "met" : "not met");
  std::printf(
      "target: resident after 100 GETs at most after the first; today %.1f MiB after 100, %.1f MiB after "
      "the first (%s)\n",
      static_cast<double>(after_hundred) / mib, static_cast<double>(after_first) / mib,
      after_hundred <= after_first ? "met" : "not met");
  const double hash_ratio = hash_pair.ratio;
  std::printf("target: graph_content_hash at most 1.5x the compact write; today %.2fx (%s)\n", hash_ratio,
              hash_ratio <= 1.5 ? "met" : "not met");
  std::printf("load average %s\n", bench::load_average().c_str());
  return 0;
}
