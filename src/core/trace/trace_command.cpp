/*
 * Rejects a bad direction before taking the state lock, then checks the seed, loads the edges and
 * walks them while the guard is held.
 */
#include "core/trace/trace_command.hpp"

#include <string>
#include <vector>

#include "app/tabs.hpp"
#include "commands/edge_rows.hpp"
#include "core/trace/trace.hpp"

namespace tes {
namespace {

Status check_seed(db::Connection& conn, std::string_view seed_id) {
  db::Statement* seed = TRY(conn.prepare_cached("SELECT 1 FROM nodes WHERE id = ?1"));
  seed->bind(1, seed_id);
  const bool found = TRY(seed->step());
  // The statement is cached and shared between calls; resetting it ends this read and readies it
  // for the next bind.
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
  // The walk accepts any seed, so an unknown id would otherwise come back as a result holding just
  // itself.
  TRY(check_seed(*conn, seed_id));
  const std::vector<TesEdge> loaded = TRY(load_all_edges(*conn));
  TraceResult result = trace_graph(seed_id, trace_edges(loaded), *parsed);
  write_trace_diagnostic(seed_id, direction, result);
  return result;
}

}  // namespace tes
