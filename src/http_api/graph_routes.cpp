/*
 * Serves the graph as a whole: counting its rows, streaming it out as a document and replacing it
 * from one. Counts and import build one answer after the job ends, whereas the export writes its
 * answer while the job is still reading rows. The import takes its body limit as a parameter so
 * that servers can differ in it.
 */
#include "http_api/graph_routes.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "commands/graph_export.hpp"
#include "commands/graph_import.hpp"
#include "commands/graph_stats.hpp"
#include "db/sqlite.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "http_api/streamed_answer.hpp"
#include "http_api/web_view_events.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_message.hpp"
#include "records/graph_export.hpp"
#include "records/graph_stats.hpp"
#include "util/result.hpp"

namespace tes::http_api {

void api_stats(RouteRequest, ApiState state, net::Reply reply) {
  run_graph_job<GraphStats>(
      state, [](db::Connection& conn, AppState&) { return count_graph_rows(conn); },
      [reply = std::move(reply)](const Result<GraphStats>& outcome) mutable { reply(answer_json(outcome, 200)); });
}

void api_get_graph(RouteRequest, ApiState state, net::Reply reply) {
  // 200 and the document's head (all but its lists) as soon as it is written, before the
  // first list's rows are read, then the rows piece by piece.
  auto answer = std::make_shared<StreamedAnswer>(std::move(reply), StreamedAnswer::Start::AtFirstMark);
  // The answer is held by shared pointer because both the job and its completion callable use it,
  // the first to write text and the second to finish.
  run_graph_job<void>(
      state,
      [answer](db::Connection& conn, AppState&) -> Status {
        std::string out = StreamedAnswer::room();
        // The callback hands over the text gathered so far at each mark. If the export fails, TRY
        // leaves before end() is called, and the error reaches finish() below as the outcome.
        TRY(append_graph_export(conn, out, [&answer](std::string& text) { answer->written(text); }));
        // Hands over what was gathered after the last mark.
        answer->end(std::move(out));
        return {};
      },
      [answer](const Status& outcome) { answer->finish(outcome); });
}

void import_graph(RouteRequest request, ApiState state, net::Reply reply, std::size_t body_limit) {
  // The body is read completely before the job starts, so a malformed document is rejected with
  // the open graph untouched.
  auto graph = http_readers::extract_body<GraphExport>(request.http, body_limit);
  if (!graph) return reply(rejection_answer(graph.error()));
  run_graph_job<void>(
      state, [graph = std::move(*graph)](db::Connection& conn, AppState&) { return import_graph_export(conn, graph); },
      [state, reply = std::move(reply)](const Status& outcome) mutable {
        // Sent before the reply, so a client that has its 204 knows the web view event was already
        // emitted.
        if (outcome) emit_graph_changed(state);
        reply(answer_no_content(outcome));
      });
}

void api_import_graph(RouteRequest request, ApiState state, net::Reply reply) {
  import_graph(std::move(request), std::move(state), std::move(reply), http_readers::kLocalApiBodyLimit);
}

}  // namespace tes::http_api
