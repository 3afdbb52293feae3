#include "core/trace/trace_command.hpp"

#include <string>
#include <vector>

#include "app/tabs.hpp"
#include "core/trace/trace.hpp"

namespace tes {
namespace {

struct EdgeEnds {
  std::string id;
  std::string source_id;
  std::string target_id;
};

// Every edge's id and ends, oldest first, read with the edge loader's query.
Result<std::vector<EdgeEnds>> load_edge_ends(db::Connection& conn) {
  return conn.query_rows(
      "SELECT id, source_id, target_id, source_handle, target_handle, waypoints, external_id, "
      "label, color FROM edges ORDER BY created_at ASC",
      [](const db::Statement& row) -> Result<EdgeEnds> {
        return EdgeEnds{TRY(row.get<std::string>(0)), TRY(row.get<std::string>(1)),
                        TRY(row.get<std::string>(2))};
      });
}

Status check_seed(db::Connection& conn, std::string_view seed_id) {
  db::Statement* seed = TRY(conn.prepare_cached("SELECT 1 FROM nodes WHERE id = ?1"));
  seed->bind(1, seed_id);
  const bool found = TRY(seed->step());
  seed->reset();
  if (!found) return fail("Node '" + std::string(seed_id) + "' not found");
  return {};
}

}  // namespace

Result<TraceResult> trace(SharedAppState& state, std::string_view seed_id,
                          std::string_view direction) {
  const std::optional<TraceDirection> parsed = trace_direction_from_text(direction);
  if (!parsed) return fail(kTraceDirectionError);
  auto guard = TRY(state.lock_sound());
  db::Connection* conn = TRY(active_connection(*guard));
  TRY(check_seed(*conn, seed_id));
  const std::vector<EdgeEnds> loaded = TRY(load_edge_ends(*conn));
  std::vector<TraceEdge> edges;
  edges.reserve(loaded.size());
  for (const EdgeEnds& e : loaded) edges.push_back({e.id, e.source_id, e.target_id});
  TraceResult result = trace_graph(seed_id, edges, *parsed);
  write_trace_diagnostic(seed_id, direction, result);
  return result;
}

}  // namespace tes
