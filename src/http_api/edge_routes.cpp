/*
 * Serves the edge routes, each in the same two stages. The handler first takes the path id, query
 * or body from the request and answers a rejection at once, so bad input never starts a job. It
 * then moves what it read into a graph job that works on the connection, with a second callable
 * that turns the outcome into the answer. The changing routes build that callable with the
 * announce helpers, which tell the web view about a 2xx answer before it is sent; the two reads
 * reply directly.
 */
#include "http_api/edge_routes.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/edge_changes.hpp"
#include "commands/edge_rows.hpp"
#include "commands/edges.hpp"
#include "db/sqlite.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/changing_jobs.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/query_reader.hpp"
#include "http_readers/query_records.hpp"
#include "net/http_message.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

constexpr std::string_view kUpsertNeedsKey = "PUT /api/edges upserts by externalId — include a non-empty externalId";

std::string edge_not_found(std::string_view id) { return "Edge '" + std::string(id) + "' not found"; }

// Both servers share these handlers; the session server's transport takes the larger bodies
// and the local API's own limit is enforced by its transport.
template <class T>
std::expected<T, http_readers::Rejection> edge_body(const RouteRequest& request) {
  return http_readers::extract_body<T>(request.http, http_readers::kSessionBodyLimit);
}

}  // namespace

void api_list_edges(RouteRequest request, ApiState state, net::Reply reply) {
  auto query = http_readers::extract_query<EdgeListQuery>(request.http);
  if (!query) return reply(rejection_answer(query.error()));
  run_graph_job<std::vector<TesEdge>>(
      state,
      [query = std::move(*query)](db::Connection& conn, AppState&) {
        // The query record is owned by the job, since the request is gone by the time the job
        // runs.
        return load_edges_matching(conn, query.source_id, query.target_id, query.external_id);
      },
      [reply = std::move(reply)](const Result<std::vector<TesEdge>>& outcome) mutable {
        reply(answer_json(outcome, 200));
      });
}

void api_get_edge(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  // Built before the job is set up, because the id is moved into the job and could not be read for
  // the text afterwards.
  std::string not_found = edge_not_found(*id);
  run_graph_job<std::optional<TesEdge>>(
      state,
      [id = std::move(*id)](db::Connection& conn, AppState&) -> Result<std::optional<TesEdge>> {
        // Any failure to read the edge counts as no edge.
        auto edge = load_edge(conn, id);
        // Dropping the error here turns a database failure into the empty record that
        // answer_record reports as 404, not 500.
        if (!edge) return std::optional<TesEdge>{};
        return std::optional<TesEdge>(std::move(*edge));
      },
      [reply = std::move(reply), not_found = std::move(not_found)](
          const Result<std::optional<TesEdge>>& outcome) mutable { reply(answer_record(outcome, 200, not_found)); });
}

void api_create_edge(RouteRequest request, ApiState state, net::Reply reply) {
  auto input = edge_body<CreateEdgeInput>(request);
  if (!input) return reply(rejection_answer(input.error()));
  run_graph_job<TesEdge>(
      state,
      [input = std::move(*input)](db::Connection& conn, AppState&) mutable { return add_edge(conn, std::move(input)); },
      announce_json<TesEdge>(state, std::move(reply), 201));
}

void api_upsert_edges(RouteRequest request, ApiState state, net::Reply reply) {
  auto input = edge_body<CreateEdgeInput>(request);
  if (!input) return reply(rejection_answer(input.error()));
  // A missing externalId and an empty one are refused alike, before the database is touched, since
  // neither can identify an edge to update.
  if (!input->external_id || input->external_id->empty()) return reply(error_answer(400, kUpsertNeedsKey));
  run_graph_job<UpsertedEdge>(
      state,
      [input = std::move(*input)](db::Connection& conn, AppState&) mutable {
        return upsert_edge(conn, std::move(input));
      },
      announce<UpsertedEdge>(state, std::move(reply), [](const Result<UpsertedEdge>& outcome) {
        // The status depends on the outcome, which announce_json cannot express with its fixed
        // one, so this route brings its own answer function. Both 201 and 200 count as success and
        // notify the web view; a 500 does not.
        if (!outcome) return error_answer(500, outcome.error());
        return json_answer(outcome->inserted ? 201 : 200, records::to_text(outcome->edge));
      }));
}

void api_create_edges_batch(RouteRequest request, ApiState state, net::Reply reply) {
  auto inputs = edge_body<std::vector<CreateEdgeInput>>(request);
  if (!inputs) return reply(rejection_answer(inputs.error()));
  run_graph_job<std::vector<TesEdge>>(
      state,
      [inputs = std::move(*inputs)](db::Connection& conn, AppState&) mutable {
        // The whole list goes through one job and gets one answer: a failure gives a single 500
        // for the batch, and a success notifies the web view once, however many edges were added.
        return add_edges(conn, std::move(inputs));
      },
      announce_json<std::vector<TesEdge>>(state, std::move(reply), 201));
}

// The id is checked before the body, so a request with both wrong gets the id's rejection. An
// empty result from patch_edge becomes the 404.
void api_patch_edge(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  auto body = edge_body<PatchEdgeBody>(request);
  if (!body) return reply(rejection_answer(body.error()));
  std::string not_found = edge_not_found(*id);
  run_graph_job<std::optional<TesEdge>>(
      state,
      [id = std::move(*id), body = std::move(*body)](db::Connection& conn, AppState&) {
        return patch_edge(conn, id, body);
      },
      announce_record<TesEdge>(state, std::move(reply), 200, std::move(not_found)));
}

void api_put_edge(RouteRequest request, ApiState state, net::Reply reply) {
  // The table name is pasted into the SQL text of the existence check, so it has to stay a fixed
  // literal. With path id "a" and body id "b" the helper answers 422 without starting a job.
  // Unlike the other edge bodies, this one is read under the state's body limit.
  put_by_path_id<TesEdge, UpdateEdgeInput>(request, state, std::move(reply), "edges", edge_not_found, update_edge_row);
}

void api_delete_edge(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  // Success is judged by the status alone, not by rows removed, so deleting an unknown edge also
  // notifies the web view.
  run_graph_job<void>(
      state, [id = std::move(*id)](db::Connection& conn, AppState&) { return delete_edge_row(conn, id); },
      announce_no_content(state, std::move(reply)));
}

void api_restore_edge(RouteRequest request, ApiState state, net::Reply reply) {
  auto edge = edge_body<TesEdge>(request);
  if (!edge) return reply(rejection_answer(edge.error()));
  // The id comes from the body, as this route has none in its path. An edge already stored under
  // that id is replaced, hence 200 and not 201.
  run_graph_job<TesEdge>(
      state, [edge = std::move(*edge)](db::Connection& conn, AppState&) { return insert_or_replace_edge(conn, edge); },
      announce_json<TesEdge>(state, std::move(reply), 200));
}

}  // namespace tes::http_api
