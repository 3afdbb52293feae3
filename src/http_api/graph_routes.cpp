#include "http_api/graph_routes.hpp"

#include <string>

#include "commands/graph_export.hpp"
#include "commands/graph_import.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/state_jobs.hpp"
#include "http_api/web_view_events.hpp"
#include "http_readers/body_frame.hpp"

namespace tes::http_api {

Result<std::int64_t> query_table_row_count(db::Statement& statement) {
  const int needed = sqlite3_bind_parameter_count(statement.handle());
  if (needed != 0)
    return fail("Wrong number of parameters passed to query. Got 0, needed " + std::to_string(needed));
  if (!TRY(statement.step())) return fail(std::string(db::kNoRows));
  return statement.get<std::int64_t>(0);
}

Result<GraphStats> db_stats(db::Connection& conn) {
  auto count = [&conn](std::string_view sql) -> Result<std::int64_t> {
    db::Statement statement = TRY(conn.prepare(sql));
    return query_table_row_count(statement);
  };
  GraphStats stats;
  stats.nodes = TRY(count("SELECT COUNT(*) FROM nodes"));
  stats.edges = TRY(count("SELECT COUNT(*) FROM edges"));
  stats.regions = TRY(count("SELECT COUNT(*) FROM regions"));
  stats.links = TRY(count("SELECT COUNT(*) FROM node_links"));
  stats.media = TRY(count("SELECT COUNT(*) FROM node_media"));
  return stats;
}

Result<GraphExport> db_get_graph(db::Connection& conn) { return build_graph_export(conn); }

Status db_import_graph(db::Connection& conn, const GraphExport& graph) {
  return import_graph_export(conn, graph);
}

void api_stats(RouteRequest, ApiState state, net::Reply reply) {
  run_graph_job<GraphStats>(
      state, [](db::Connection& conn, AppState&) { return db_stats(conn); },
      [reply = std::move(reply)](Result<GraphStats> outcome) mutable {
        reply(answer_json(outcome, 200, write_graph_stats));
      });
}

void api_get_graph(RouteRequest, ApiState state, net::Reply reply) {
  run_graph_job<GraphExport>(
      state, [](db::Connection& conn, AppState&) { return db_get_graph(conn); },
      [reply = std::move(reply)](Result<GraphExport> outcome) mutable {
        if (!outcome) return reply(error_answer(500, outcome.error()));
        std::string body;
        serialize_graph_export_http(*outcome, body);
        reply(json_answer(200, std::move(body)));
      });
}

void import_graph(RouteRequest request, ApiState state, net::Reply reply, std::size_t body_limit) {
  auto graph = http_readers::extract_body<GraphExport>(request.http, body_limit);
  if (!graph) return reply(http_readers::rejection_answer(graph.error()));
  run_graph_job<void>(
      state,
      [graph = std::move(*graph)](db::Connection& conn, AppState&) { return db_import_graph(conn, graph); },
      [state, reply = std::move(reply)](Status outcome) mutable {
        if (outcome) emit_graph_changed(state);
        reply(answer_no_content(outcome));
      });
}

void api_import_graph(RouteRequest request, ApiState state, net::Reply reply) {
  import_graph(std::move(request), std::move(state), std::move(reply), http_readers::kLocalApiBodyLimit);
}

}  // namespace tes::http_api
