/*
 * Holds the untemplated parts of the handler frame: decoding the path id, binding the state, and
 * wording rejections and failed jobs. run_job takes a number for each job it starts and, if the
 * job throws, has the exception described here as ordinary error text.
 */
#include "http_api/handler_frame.hpp"

#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_message.hpp"
#include "util/panic.hpp"
#include "util/percent.hpp"
#include "util/result.hpp"
#include "util/utf8.hpp"

namespace tes::http_api {

std::expected<std::string, net::HttpResponse> take_path_id(const RouteRequest& request) {
  std::string id = percent_decode(request.raw_id);
  // Checked after decoding, since escapes can hide bad bytes: "%FF" is plain ASCII until it
  // becomes the byte 0xFF.
  if (!is_utf8(id)) return std::unexpected(plain_answer(400, "Invalid URL: Invalid UTF-8 in `id`"));
  return id;
}

net::HttpResponse rejection_answer(const http_readers::Rejection& rejection) {
  return plain_answer(rejection.status, rejection.text);
}

RouteHandler with_state(ApiState state, StateHandler handler) {
  return [state = std::move(state), handler](RouteRequest request, net::Reply reply) {
    handler(std::move(request), state, std::move(reply));
  };
}

std::uint64_t next_task_number() {
  static std::atomic<std::uint64_t> next{1};
  // Jobs draw numbers from several threads, so the step must be atomic; relaxed order is enough
  // because the number guards no other data.
  return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {
std::string quote_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Only quotes and backslashes are escaped, so a line break in the message passes through as it
    // is.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
}  // namespace

std::string abnormal_end_text(std::uint64_t task, std::exception_ptr failure) {
  std::string head = "task " + std::to_string(task) + " panicked";
  try {
    // Rethrowing is the way to learn the exception's type. A std::exception saying "disk full" in
    // task 7 gives: task 7 panicked with message "disk full". A Panic without a message, or an
    // unknown type, falls through to the bare head.
    std::rethrow_exception(std::move(failure));
  } catch (const Panic& p) {
    if (p.message()) return head + " with message " + quote_text(*p.message());
  } catch (const std::exception& e) {
    return head + " with message " + quote_text(e.what());
  } catch (...) {}
  return head;
}

net::HttpResponse answer_no_content(const Status& outcome) {
  if (!outcome) return error_answer(500, outcome.error());
  return no_content();
}

}  // namespace tes::http_api
