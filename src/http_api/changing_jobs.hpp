#pragma once
// The ending of a changing route's job: "api:graph-changed" to the web view after a 2xx
// answer, before the answer leaves.
#include <functional>
#include <utility>

#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/state_jobs.hpp"
#include "http_api/web_view_events.hpp"

namespace tes::http_api {

// `answer` builds the reply from the job's outcome.
template <class T, class Answer>
std::move_only_function<void(Result<T>)> announce(ApiState state, net::Reply reply, Answer answer) {
  return [state = std::move(state), reply = std::move(reply),
          answer = std::move(answer)](const Result<T>& outcome) mutable {
    net::HttpResponse response = answer(outcome);
    if (response.status >= 200 && response.status <= 299) emit_graph_changed(state);
    reply(std::move(response));
  };
}

// The record as JSON with `status`, or 500 with the error text.
template <class T>
std::move_only_function<void(Result<T>)> announce_json(ApiState state, net::Reply reply, int status) {
  return announce<T>(std::move(state), std::move(reply),
                     [status](const Result<T>& outcome) { return answer_json(outcome, status); });
}

// The record with `status`, 404 with `not_found` when there is none, or 500.
template <class T>
std::move_only_function<void(Result<std::optional<T>>)> announce_record(ApiState state, net::Reply reply, int status,
                                                                        std::string not_found) {
  return announce<std::optional<T>>(std::move(state), std::move(reply),
                                    [status, not_found = std::move(not_found)](const Result<std::optional<T>>& o) {
                                      return answer_record(o, status, not_found);
                                    });
}

// 204, or 500 with the error text.
inline std::move_only_function<void(Status)> announce_no_content(ApiState state, net::Reply reply) {
  return announce<void>(std::move(state), std::move(reply), [](const Status& o) { return answer_no_content(o); });
}

// A read job's answer: the outcome as JSON with 200, or 500.
template <class T>
std::move_only_function<void(Result<T>)> answer_read(net::Reply reply) {
  return [reply = std::move(reply)](const Result<T>& outcome) mutable { reply(answer_json(outcome, 200)); };
}

// DELETE of the record the path id names: one statement bound to the id, 204 however many
// rows it removed.
inline void delete_by_path_id(const RouteRequest& request, const ApiState& state, std::string_view sql,
                              net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  run_graph_job<void>(
      state,
      [id = std::move(*id), sql](db::Connection& conn, AppState&) -> Status {
        TRY(conn.execute(sql, id));
        return {};
      },
      announce_no_content(state, std::move(reply)));
}

}  // namespace tes::http_api
