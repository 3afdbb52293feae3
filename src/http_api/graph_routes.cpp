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
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "http_api/web_view_events.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_message.hpp"
#include "net/pushed_body.hpp"
#include "records/graph_export.hpp"
#include "records/graph_stats.hpp"
#include "util/result.hpp"

namespace tes::http_api {

void api_stats(RouteRequest, ApiState state, net::Reply reply) {
  run_graph_job<GraphStats>(
      state, [](db::Connection& conn, AppState&) { return count_graph_rows(conn); },
      [reply = std::move(reply)](const Result<GraphStats>& outcome) mutable { reply(answer_json(outcome, 200)); });
}

namespace {

// Bytes of the graph document that go out together, at least (a record is not split).
constexpr std::size_t kGraphPiece = 64uz * 1024;

// GET /api/graph's answer, written by its job as the rows are read: 200 and the document's
// head (all but its lists) as soon as it is written, before the first list's rows are read,
// then the rows piece by piece. A failure before the head answers 500; one after it cuts the
// body short.
class GraphAnswer {
 public:
  explicit GraphAnswer(net::Reply reply) : reply_(std::move(reply)) {}

  Status write(db::Connection& conn) {
    std::string out = room();
    TRY(append_graph_export(conn, out, [this](std::string& text) {
      if (body_ && text.size() < kGraphPiece) return;
      hand_on(std::exchange(text, room()));
    }));
    if (!body_) hand_on({});  // a document without lists (never written so)
    if (!out.empty()) body_->push(std::move(out));
    body_->end();
    return {};
  }

  void finish(const Status& outcome) {
    if (outcome) return;
    if (body_) return body_->end(true);
    reply_(error_answer(500, outcome.error()));
  }

 private:
  static std::string room() {
    std::string text;
    text.reserve(kGraphPiece + kGraphPiece / 4);
    return text;
  }

  void hand_on(std::string piece) {
    if (!body_) {
      body_ = std::make_shared<net::PushedBody>();
      net::HttpResponse answer = json_answer(200, {});
      answer.stream = body_;
      reply_(std::move(answer));
    }
    body_->push(std::move(piece));
  }

  net::Reply reply_;
  std::shared_ptr<net::PushedBody> body_;
};

}  // namespace

void api_get_graph(RouteRequest, ApiState state, net::Reply reply) {
  auto answer = std::make_shared<GraphAnswer>(std::move(reply));
  run_graph_job<void>(
      state, [answer](db::Connection& conn, AppState&) { return answer->write(conn); },
      [answer](const Status& outcome) { answer->finish(outcome); });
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
