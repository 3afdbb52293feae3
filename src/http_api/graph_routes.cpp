#include "http_api/graph_routes.hpp"

#include <atomic>
#include <string>

#include "commands/graph_export.hpp"
#include "commands/graph_import.hpp"
#include "commands/graph_stats.hpp"
#include "http_api/answers.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/state_jobs.hpp"
#include "http_api/web_view_events.hpp"
#include "http_readers/body_frame.hpp"

namespace tes::http_api {

void api_stats(RouteRequest, ApiState state, net::Reply reply) {
  run_graph_job<GraphStats>(
      state, [](db::Connection& conn, AppState&) { return count_graph_rows(conn); },
      [reply = std::move(reply)](const Result<GraphStats>& outcome) mutable { reply(answer_json(outcome, 200)); });
}

namespace {

// The length of the last graph document answered: the next one is written into room of that
// size and an eighth more, so that a large body is not copied as it grows.
std::atomic<std::size_t> last_graph_body{0};

}  // namespace

void api_get_graph(RouteRequest, ApiState state, net::Reply reply) {
  run_graph_job<GraphExport>(
      state, [](db::Connection& conn, AppState&) { return build_graph_export(conn); },
      [reply = std::move(reply)](Result<GraphExport> outcome) mutable {
        if (!outcome) return reply(error_answer(500, outcome.error()));
        std::string body;
        const std::size_t last = last_graph_body.load(std::memory_order_relaxed);
        body.reserve(last + last / 8);
        records::append_text(body, *outcome);
        last_graph_body.store(body.size(), std::memory_order_relaxed);
        reply(json_answer(200, std::move(body)));
      });
}

void import_graph(RouteRequest request, ApiState state, net::Reply reply, std::size_t body_limit) {
  auto graph = http_readers::extract_body<GraphExport>(request.http, body_limit);
  if (!graph) return reply(rejection_answer(graph.error()));
  run_graph_job<void>(
      state, [graph = std::move(*graph)](db::Connection& conn, AppState&) { return import_graph_export(conn, graph); },
      [state, reply = std::move(reply)](const Status& outcome) mutable {
        if (outcome) emit_graph_changed(state);
        reply(answer_no_content(outcome));
      });
}

void api_import_graph(RouteRequest request, ApiState state, net::Reply reply) {
  import_graph(std::move(request), std::move(state), std::move(reply), http_readers::kLocalApiBodyLimit);
}

}  // namespace tes::http_api
