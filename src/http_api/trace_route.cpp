/*
 * Answers a trace request by testing the query first and then handing the walk to a graph job. A
 * bad query or direction is answered at once, before any job starts. A failed walk, an empty
 * result and a finished trace all reach the same completion callback, which turns them into the
 * one answer.
 */
#include "http_api/trace_route.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_state.hpp"
#include "commands/trace.hpp"
#include "commands/trace_walk.hpp"
#include "db/sqlite.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "http_readers/query_reader.hpp"
#include "http_readers/query_records.hpp"
#include "net/http_message.hpp"
#include "records/trace_result.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

void write_api_trace_line(std::string_view seed_id, const TraceResult& result) {
  std::string line = "[api trace] seed=";
  line += seed_id;
  line += " reached=" + std::to_string(result.reached_count);
  line += " maxHop=" + std::to_string(result.max_hop) + "\n";
  // The finished line goes out in one write, so it is less likely to be split by other output.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void api_trace(RouteRequest request, ApiState state, net::Reply reply) {
  auto query = http_readers::extract_query<TraceQuery>(request.http);
  if (!query) return reply(rejection_answer(query.error()));
  const auto direction = trace_direction_from_text(query->direction.value_or("downstream"));
  if (!direction) return reply(error_answer(400, kTraceDirectionError));
  const bool debug = trace_debug_enabled();
  // Built here because the job below moves `from` away; afterwards the text would be gone.
  std::string not_found = trace_seed_missing(query->from);
  run_graph_job<std::optional<TraceResult>>(
      state,
      [seed = std::move(query->from), direction = *direction, debug](db::Connection& conn,
                                                                     AppState&) -> Result<std::optional<TraceResult>> {
        // An empty optional is no failure: it stands for a seed that no node has, writes no debug
        // line, and makes the callback answer with the `not_found` text.
        std::optional<TraceResult> result = TRY(trace_from_seed(conn, seed, direction));
        if (debug && result) write_api_trace_line(seed, *result);
        return result;
      },
      [reply = std::move(reply),
       not_found = std::move(not_found)](const Result<std::optional<TraceResult>>& outcome) mutable {
        reply(answer_record(outcome, 200, not_found));
      });
}

}  // namespace tes::http_api
