#include "http_api/graph_routes.hpp"

#include <mutex>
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

// The room of graph documents answered before: a sent body comes back here and the next
// document is written into it, so that a large answer does not fault in fresh memory on
// every request. Each body is given room of the last one's size and an eighth more, so that
// it is not copied as it grows; room beyond kKeptRoom is let go.
constexpr std::size_t kKeptRoom = 64uz * 1024 * 1024;
std::mutex graph_room_lock;
std::string graph_room;
std::size_t last_graph_body = 0;

std::string take_graph_room() {
  std::string body;
  std::size_t last = 0;
  {
    std::lock_guard hold(graph_room_lock);
    body = std::move(graph_room);
    graph_room = std::string();
    last = last_graph_body;
  }
  body.clear();
  body.reserve(last + last / 8);
  return body;
}

void give_back_graph_room(std::string&& body) {
  if (body.capacity() > kKeptRoom) return;
  std::lock_guard hold(graph_room_lock);
  if (body.capacity() > graph_room.capacity()) graph_room = std::move(body);
}

}  // namespace

void api_get_graph(RouteRequest, ApiState state, net::Reply reply) {
  run_graph_job<std::string>(
      state,
      [](db::Connection& conn, AppState&) -> Result<std::string> {
        std::string body = take_graph_room();
        if (Status written = append_graph_export(conn, body); !written) {
          give_back_graph_room(std::move(body));
          return fail(std::move(written.error()));
        }
        std::lock_guard hold(graph_room_lock);
        last_graph_body = body.size();
        return body;
      },
      [reply = std::move(reply)](Result<std::string> outcome) mutable {
        if (!outcome) return reply(error_answer(500, outcome.error()));
        net::HttpResponse answer = json_answer(200, std::move(*outcome));
        answer.recycle_body = give_back_graph_room;
        reply(std::move(answer));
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
