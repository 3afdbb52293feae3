#pragma once
// The ending of a changing route's job: "api:graph-changed" to the web view after a 2xx
// answer, before the answer leaves.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/state_jobs.hpp"
#include "http_api/web_view_events.hpp"
#include "http_readers/body_frame.hpp"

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

// PUT of a whole update record (an update command's input) to the record the path id names:
// every field is written as given, so an absent or null one is cleared. The body's `id` must
// be the path's (422); an unknown id is 404 with `not_found(id)`, and nothing is written.
template <class Record, class Input>
void put_by_path_id(const RouteRequest& request, const ApiState& state, net::Reply reply, std::string_view table,
                    std::string (*not_found)(std::string_view),
                    Result<Record> (*write)(db::Connection&, const Input&)) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  auto input = http_readers::extract_body<Input>(request.http, state.body_limit);
  if (!input) return reply(rejection_answer(input.error()));
  if (input->id != *id)
    return reply(error_answer(422, "body id '" + input->id + "' is not the path's id '" + *id + "'"));
  std::string exists = "SELECT count(*) FROM " + std::string(table) + " WHERE id = ?1";
  run_graph_job<std::optional<Record>>(
      state,
      [input = std::move(*input), exists = std::move(exists), write](db::Connection& conn,
                                                                     AppState&) -> Result<std::optional<Record>> {
        if (TRY(conn.query_value<std::int64_t>(exists, input.id)) == 0) return std::nullopt;
        return std::optional<Record>(TRY(write(conn, input)));
      },
      announce_record<Record>(state, std::move(reply), 200, not_found(*id)));
}

}  // namespace tes::http_api
