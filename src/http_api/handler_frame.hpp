#pragma once
// The frame every route handler follows: take the path id and body, run the database
// work as a blocking job, turn its outcome into the answer.
#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_message.hpp"
#include "net/runtime.hpp"
#include "util/result.hpp"

namespace tes::http_api {

// A handler that takes its own copy of the server state with each request.
using StateHandler = void (*)(RouteRequest request, ApiState state, net::Reply reply);
RouteHandler with_state(ApiState state, StateHandler handler);

// The answer for a rejection of the body or query readers: the status, the text,
// "text/plain; charset=utf-8".
net::HttpResponse rejection_answer(const http_readers::Rejection& rejection);

// The "{id}" segment percent-decoded, or the 400 "Invalid URL: " rejection.
std::expected<std::string, net::HttpResponse> take_path_id(const RouteRequest& request);

// Numbers the jobs, as the runtime numbers its tasks.
std::uint64_t next_task_number();
// The description of a job that ended by an exception: "task {} panicked with message
// {quoted}" or "task {} panicked".
std::string abnormal_end_text(std::uint64_t task, std::exception_ptr failure);

// Runs `job` on the blocking pool and hands its outcome to `done` there: the job's result,
// its error text, or the description of an abnormal end. A job whose request's client has gone
// before its turn comes is dropped unstarted, with `done`; one that has started runs to its end.
template <class T>
void run_job(std::move_only_function<Result<T>()> job, std::move_only_function<void(Result<T>)> done) {
  net::run_blocking([job = std::move(job), done = std::move(done)]() mutable {
    if (const auto& interest = net::current_interest(); interest && interest->gone()) return;
    auto task = next_task_number();
    Result<T> outcome = [&]() -> Result<T> {
      try {
        return job();
      } catch (...) {
        return fail(abnormal_end_text(task, std::current_exception()));
      }
    }();
    done(std::move(outcome));
  });
}

// Success with the record as JSON, or 500 with the error text.
template <class T>
net::HttpResponse answer_json(const Result<T>& outcome, int status) {
  if (!outcome) return error_answer(500, outcome.error());
  return json_answer(status, records::to_text(*outcome));
}

// As answer_json, with 404 and the prepared not-found text when there is no record.
template <class T>
net::HttpResponse answer_record(const Result<std::optional<T>>& outcome, int status, std::string_view not_found) {
  if (!outcome) return error_answer(500, outcome.error());
  if (!*outcome) return error_answer(404, not_found);
  return json_answer(status, records::to_text(**outcome));
}

// 204 with no body, or 500 with the error text.
net::HttpResponse answer_no_content(const Status& outcome);

}  // namespace tes::http_api
