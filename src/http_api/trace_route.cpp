#include "http_api/trace_route.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "commands/edge_rows.hpp"
#include "core/trace/trace.hpp"
#include "core/trace/trace_command.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/state_jobs.hpp"
#include "http_readers/query_records.hpp"

namespace tes::http_api {

Result<bool> query_api_trace_seed_exists(db::Statement& statement, std::string_view seed_id) {
  statement.bind(1, seed_id);
  return statement.step();
}

Result<std::optional<TraceResult>> db_trace(db::Connection& conn, std::string_view seed_id,
                                            TraceDirection direction, bool debug) {
  {
    db::Statement seed = TRY(conn.prepare("SELECT 1 FROM nodes WHERE id = ?1"));
    if (!TRY(query_api_trace_seed_exists(seed, seed_id))) return std::nullopt;
  }
  const std::vector<TesEdge> edges = TRY(load_all_edges(conn));
  TraceResult result = trace_graph(seed_id, trace_edges(edges), direction);
  if (debug) {
    std::string line = "[api trace] seed=";
    line += seed_id;
    line += " reached=" + std::to_string(result.reached_count);
    line += " maxHop=" + std::to_string(result.max_hop) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  return result;
}

void api_trace(RouteRequest request, ApiState state, net::Reply reply) {
  auto query = http_readers::extract_query<TraceQuery>(request.http);
  if (!query) return reply(http_readers::rejection_answer(query.error()));
  const auto direction = trace_direction_from_text(query->direction.value_or("downstream"));
  if (!direction) return reply(error_answer(400, kTraceDirectionError));
  const bool debug = trace_debug_enabled();
  std::string not_found = "Node '" + query->from + "' not found";
  run_graph_job<std::optional<TraceResult>>(
      state,
      [seed = std::move(query->from), direction = *direction, debug](db::Connection& conn, AppState&) {
        return db_trace(conn, seed, direction, debug);
      },
      [reply = std::move(reply), not_found = std::move(not_found)](
          Result<std::optional<TraceResult>> outcome) mutable {
        reply(answer_record(outcome, 200, not_found, records::write<TraceResult>));
      });
}

}  // namespace tes::http_api
