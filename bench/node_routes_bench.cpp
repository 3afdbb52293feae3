// POST /api/nodes/batch of generated nodes (10,000 by default) and GET /api/nodes plain, with
// `?search=` and with `?tag=`, over a loopback server with the routes' own handlers behind
// the guard, beside the floor: the same rows by one prepared INSERT in one transaction, and
// one SELECT of every column, each route timed in turn with its floor. The median and the
// least time of several runs in milliseconds and the median's ratio to the floor's; the
// targets compare each route with its floor run by run (the median of the runs' ratios).
//
//   node_routes_bench [nodes=10000] [runs=15]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "commands/node_rows.hpp"
#include "commands/nodes.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/local_api_guard.hpp"
#include "http_api/node_routes.hpp"
#include "http_api/router.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_server.hpp"
#include "records/columns.hpp"
#include "records/field_table.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "support/http_client.hpp"
#include "util/random.hpp"
#include "util/result.hpp"
#include "util/time.hpp"

using namespace tes;
using namespace tes::http_api;
using tes::bench::request;
using tes::bench::time_ms;
using tes::bench::Timing;

namespace {

constexpr const char* kFirstBuiltin = "00000000-0000-0000-0000-000000000001";
constexpr std::size_t kBenchBodyLimit = 256uz * 1024 * 1024;

// Inputs with the usual columns filled; every tenth node has the tag "rare" and a title
// with "Needle".
std::vector<CreateNodeInput> generated_inputs(int count) {
  std::vector<CreateNodeInput> inputs;
  for (int i = 0; i < count; ++i) {
    CreateNodeInput n;
    n.title = (i % 10 == 0 ? "Needle node " : "Node ") + std::to_string(i);
    n.description = "Generated node number " + std::to_string(i) + " with a short description.";
    n.event_date = "2024-06-01";
    n.x = i % 100 * 250.5;
    const int row = i / 100;
    n.y = row * 120.25;
    n.color = "#3366ff";
    n.confidence = i % 100;
    n.impact_magnitude = i % 7 - 3;
    n.tags = {"generated", i % 10 == 0 ? "rare" : "common"};
    inputs.push_back(std::move(n));
  }
  return inputs;
}

void clear_nodes(SharedAppState& app, const std::string& tab) {
  auto guard = app.lock();
  if (!guard->tabs.at(tab).connection.exec("DELETE FROM nodes")) std::exit(1);
}

// The floor of the write: the same rows by one prepared INSERT of the same columns in one
// transaction.
bool floor_write(db::Connection& conn, const std::vector<CreateNodeInput>& inputs) {
  auto run = [&]() -> Status {
    return conn.transaction([&]() -> Status {
      constexpr records::ColumnMask columns = kNodeColumns.mask(
          &TesNode::id, &TesNode::title, &TesNode::description, &TesNode::event_date, &TesNode::date_added, &TesNode::x,
          &TesNode::y, &TesNode::color, &TesNode::confidence, &TesNode::impact_magnitude, &TesNode::external_id,
          &TesNode::tags, &TesNode::data_source, &TesNode::kind);
      db::Statement insert = TRY(conn.prepare(db::insert(kNodeColumns, "INSERT INTO nodes", {}, columns)));
      TesNode row;
      for (const CreateNodeInput& in : inputs) {
        row.id = new_uuid_v4();
        row.date_added = now_rfc3339();
        row.title = in.title;
        row.description = in.description;
        row.event_date = in.event_date;
        row.x = in.x;
        row.y = in.y;
        row.color = in.color;
        row.confidence = in.confidence;
        row.impact_magnitude = in.impact_magnitude;
        row.tags = in.tags;
        insert.reset();
        db::bind_row(kNodeColumns, insert, row, columns);
        TRY(insert.run());
      }
      return {};
    });
  };
  return static_cast<bool>(run());
}

}  // namespace

int main(int argc, char** argv) {
  const int node_count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 15;

  const bench::BenchFolder folder;
  const std::filesystem::path& dir = folder.path();
  auto app = std::make_shared<SharedAppState>(AppState{"", dir, {}});
  std::string floor_tab, routes_tab;
  {
    auto guard = app->lock();
    floor_tab = open_tab_database(*guard, "Floor", kFirstBuiltin, graph_hash_of).value();
    routes_tab = open_tab_database(*guard, "Routes", kFirstBuiltin, graph_hash_of).value();  // the active tab
  }
  const std::vector<CreateNodeInput> inputs = generated_inputs(node_count);
  const std::string batch_body = records::to_text(inputs);

  ApiState state{nullptr, app};
  state.body_limit = kBenchBodyLimit;
  Router router;
  router.route("GET", "/api/nodes", with_state(state, api_list_nodes));
  router.route("POST", "/api/nodes/batch", with_state(state, api_create_nodes_batch));
  auto server = net::HttpServer::bind("127.0.0.1", 0, {.body_limit = kBenchBodyLimit});
  if (!server) return std::fprintf(stderr, "bind: %s\n", server.error().c_str()), 1;
  const std::uint16_t port = (*server)->port();
  (*server)->start(guard_local_api(state, port, to_handler(std::move(router))));

  // Each route is timed in turn with its floor, so that a slow phase of the machine weighs on
  // both.
  db::Connection* floor = nullptr;
  {
    auto guard = app->lock();
    floor = &guard->tabs.at(floor_tab).connection;  // the tab stays open to the end
  }
  const auto floor_locked = [&](const std::function<bool(db::Connection&)>& step) {
    auto guard = app->lock();
    return step(*floor);
  };
  const auto [batch_ms, floor_write_ms, batch_ratio] = bench::time_pair_ms(
      runs, [&] { clear_nodes(*app, routes_tab); },
      [&] { return request(port, "POST", "/api/nodes/batch", batch_body).status == 201; },
      [&] { (void)floor_locked([](db::Connection& conn) { return conn.exec("DELETE FROM nodes").has_value(); }); },
      [&] { return floor_locked([&](db::Connection& conn) { return floor_write(conn, inputs); }); });
  std::size_t listed = 0;
  const auto get_once = [&](const std::string& target) {
    auto a = request(port, "GET", target);
    listed = a.body.size();
    return a.status == 200;
  };
  const auto get_timing = [&](const std::string& target) { return time_ms(runs, [&] { return get_once(target); }); };
  std::size_t cells = 0;
  const auto [list_ms, floor_read_ms, list_ratio] = bench::time_pair_ms(
      runs, [] {}, [&] { return get_once("/api/nodes"); },
      // The route's job may still hold the lock for its last steps when the answer is in.
      [&] { (void)app->lock(); },
      [&] {
        return floor_locked([&](db::Connection& conn) {
          return bench::read_rows_as_text(conn, {"SELECT * FROM nodes ORDER BY date_added DESC"}, cells);
        });
      });
  const std::size_t list_bytes = listed;
  const Timing search_ms = get_timing("/api/nodes?search=needle");
  const Timing tag_ms = get_timing("/api/nodes?tag=rare");

  // The steps in process, without HTTP, to tell where the time goes.
  const Timing parse_ms = time_ms(
      runs, [] {}, [&] { return http_readers::parse_body<std::vector<CreateNodeInput>>(batch_body).has_value(); });
  std::vector<TesNode> created;
  const Timing create_ms = time_ms(
      runs, [&] { clear_nodes(*app, routes_tab); },
      [&] {
        auto guard = app->lock();
        auto nodes = create_nodes(*active_connection(*guard).value(), inputs);
        if (nodes) created = std::move(*nodes);
        return nodes.has_value();
      });
  const Timing write_ms = time_ms(runs, [&] { return !records::to_text(created).empty(); });
  const Timing load_ms = time_ms(runs, [&] {
    auto guard = app->lock();
    return load_all_nodes(*active_connection(*guard).value()).has_value();
  });

  std::printf("%d nodes, batch body %.1f MiB, list answer %.1f MiB, %d runs each\n", node_count,
              static_cast<double>(batch_body.size()) / 1048576.0, static_cast<double>(list_bytes) / 1048576.0, runs);
  std::printf("%-46s %10s %10s %8s\n", "step", "median ms", "least ms", "× floor");
  const auto row = [](const char* what, Timing t, const Timing& floor) {
    std::printf("%-46s %10.1f %10.1f %8.1f\n", what, t.median, t.least, t.median / floor.median);
  };
  row("POST /api/nodes/batch over loopback", batch_ms, floor_write_ms);
  row("  read the body (in process)", parse_ms, floor_write_ms);
  row("  create_nodes (in process)", create_ms, floor_write_ms);
  row("  write the answer (in process)", write_ms, floor_write_ms);
  row("floor: one prepared INSERT, one transaction", floor_write_ms, floor_write_ms);
  row("GET /api/nodes over loopback", list_ms, floor_read_ms);
  row("  load_all_nodes (in process)", load_ms, floor_read_ms);
  row("GET /api/nodes?search=needle over loopback", search_ms, floor_read_ms);
  row("GET /api/nodes?tag=rare over loopback", tag_ms, floor_read_ms);
  row("floor: one SELECT of every column", floor_read_ms, floor_read_ms);
  const auto target = [](const char* what, double goal, double today) {
    std::printf("target: %s at most %.1f× its floor; today %.2f× (%s)\n", what, goal, today,
                today <= goal ? "met" : "not met");
  };
  target("POST /api/nodes/batch", 2.0, batch_ratio);
  target("GET /api/nodes", 1.5, list_ratio);
  std::printf("load average %s\n", bench::load_average().c_str());
  return 0;
}
