/*
 * Takes HTTP requests about nodes, turns them into typed input, hands the database work to a job
 * and turns the job's outcome into an answer. A path id, query or body that is rejected is
 * answered at once, so a job starts only with input that could be read. The job lambdas own what
 * they use, moved out of the parsed request, and the callback passed beside each one sends the
 * reply. Reads and changes differ in that callback: the changing handlers use the announcing kind.
 * Where a job yields an optional, an empty one is a successful outcome with its own meaning: no
 * such node or, in the restore, a refusal.
 */
#include "http_api/node_routes.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/node_display.hpp"
#include "commands/node_patches.hpp"
#include "commands/node_queries.hpp"
#include "commands/node_rows.hpp"
#include "commands/nodes.hpp"
#include "db/sqlite.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/changing_jobs.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/media_routes.hpp"
#include "http_api/router.hpp"
#include "http_api/session_file_items.hpp"
#include "http_api/state_jobs.hpp"
#include "http_api/streamed_answer.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/query_reader.hpp"
#include "http_readers/query_records.hpp"
#include "net/http_message.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

// The escaped bytes are an em dash in UTF-8, spelled out so that the text does not depend on the
// encoding the source is read in.
constexpr std::string_view kUpsertNeedsExternalId =
    "PUT /api/nodes upserts by externalId \xE2\x80\x94 include a non-empty externalId";

// Creates the inputs in one job and answers 201 with what `write` makes of the new nodes.
template <class Write>
void create_from(const ApiState& state, std::vector<CreateNodeInput> inputs, net::Reply reply, Write write) {
  // The job keeps the inputs for itself, and `write` is copied into the callback, so neither
  // refers back to the caller's stack frame.
  run_graph_job<std::vector<TesNode>>(
      state, [inputs = std::move(inputs)](db::Connection& conn, AppState&) { return create_nodes(conn, inputs); },
      announce<std::vector<TesNode>>(state, std::move(reply), [write](const Result<std::vector<TesNode>>& outcome) {
        // The failure is answered first, so `write` is only called with the nodes of a successful
        // creation.
        if (!outcome) return error_answer(500, outcome.error());
        return json_answer(201, write(*outcome));
      }));
}

}  // namespace

void api_list_nodes(RouteRequest request, ApiState state, net::Reply reply) {
  // The query is checked before `reply` is moved into the streamed answer; after that move a
  // rejection could no longer be sent through it.
  auto query = http_readers::extract_query<NodeListQuery>(request.http);
  if (!query) return reply(rejection_answer(query.error()));
  // The list is written as its rows are read and sent piece by piece: no list of nodes is
  // built, nor the whole text.
  auto answer = std::make_shared<StreamedAnswer>(std::move(reply), StreamedAnswer::Start::WhenAPieceIsFull);
  // Job and callback share `answer`: the job feeds it the text, and the callback closes it with
  // the job's status. The shared pointer keeps it alive until both are done with it.
  run_graph_job<void>(
      state,
      [answer, q = std::move(*query)](db::Connection& conn, AppState&) -> Status {
        std::string out = StreamedAnswer::room();
        // The filters go to the query as they came, absent ones included. When reading fails, TRY
        // leaves the job here, so `end` is not called and the failure reaches `finish` as the
        // outcome.
        TRY(append_found_nodes(conn, q.external_id, q.tag, q.search, out,
                               [&answer](std::string& text) { answer->written(text); }));
        // Hands over the text still in `out` after the last row, which the row callback has not
        // passed on.
        answer->end(std::move(out));
        return {};
      },
      [answer](const Status& outcome) { answer->finish(outcome); });
}

void api_get_node(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  // The text is built now because `id` is moved into the job below, while the callback needs the
  // text after the job.
  std::string not_found = node_not_found_text(*id);
  run_graph_job<std::optional<TesNode>>(
      state,
      [id = std::move(*id)](db::Connection& conn, AppState&) -> Result<std::optional<TesNode>> {
        // Every failure of the load, a missing row or another, is a node not found.
        auto node = load_node(conn, id);
        if (!node) return std::optional<TesNode>{};
        // The node is wrapped in an optional so that the callback can tell a missing node,
        // answered with the `not_found` text, from a job that failed.
        return std::optional<TesNode>(std::move(*node));
      },
      [reply = std::move(reply), not_found = std::move(not_found)](
          const Result<std::optional<TesNode>>& outcome) mutable { reply(answer_record(outcome, 200, not_found)); });
}

void api_node_edges(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  run_graph_job<std::vector<TesEdge>>(
      state, [id = std::move(*id)](db::Connection& conn, AppState&) { return load_node_edges(conn, id); },
      answer_read<std::vector<TesEdge>>(std::move(reply)));
}

void api_node_neighbors(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  auto query = http_readers::extract_query<NeighborsQuery>(request.http);
  if (!query) return reply(rejection_answer(query.error()));
  // A request without `direction` is treated as "both", so the loader is given a direction in
  // either case.
  run_graph_job<std::vector<TesNode>>(
      state,
      [id = std::move(*id), direction = query->direction.value_or("both")](db::Connection& conn, AppState&) {
        return load_neighbor_nodes(conn, id, direction);
      },
      answer_read<std::vector<TesNode>>(std::move(reply)));
}

void api_create_node(RouteRequest request, ApiState state, net::Reply reply) {
  auto input = http_readers::extract_body<CreateNodeInput>(request.http, state.body_limit);
  if (!input) return reply(rejection_answer(input.error()));
  // A single node goes through the same path as a batch, as a list of one. The answer then unwraps
  // it: front() is the node made from that one input, and the client gets an object, not an array.
  std::vector<CreateNodeInput> one;
  one.push_back(std::move(*input));
  create_from(state, std::move(one), std::move(reply),
              [](const std::vector<TesNode>& nodes) { return records::to_text(nodes.front()); });
}

void api_create_nodes_batch(RouteRequest request, ApiState state, net::Reply reply) {
  auto inputs = http_readers::extract_body<std::vector<CreateNodeInput>>(request.http, state.body_limit);
  if (!inputs) return reply(rejection_answer(inputs.error()));
  // The whole list is written as one array, even when the body held a single input.
  create_from(state, std::move(*inputs), std::move(reply),
              [](const std::vector<TesNode>& nodes) { return records::to_text(nodes); });
}

void api_upsert_nodes(RouteRequest request, ApiState state, net::Reply reply) {
  auto body = http_readers::extract_body<PatchNodeBody>(request.http, state.body_limit);
  if (!body) return reply(rejection_answer(body.error()));
  // Not trimmed: an id of blanks is an id.
  if (!body->external_id || body->external_id->empty()) return reply(error_answer(400, kUpsertNeedsExternalId));
  // Copied, not moved, out of the body: the body goes on to the upsert with its own `externalId`
  // still in place.
  std::string external_id = *body->external_id;
  run_graph_job<UpsertedNode>(
      state,
      [body = std::move(*body), external_id = std::move(external_id)](db::Connection& conn, AppState&) {
        return upsert_node_by_external_id(conn, body, external_id);
      },
      announce<UpsertedNode>(state, std::move(reply), [](const Result<UpsertedNode>& outcome) {
        // The failure has to be ruled out before `inserted` and `node` are read, as a failed
        // outcome holds neither.
        if (!outcome) return error_answer(500, outcome.error());
        return json_answer(outcome->inserted ? 201 : 200, records::to_text(outcome->node));
      }));
}

void api_patch_node(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  auto body = http_readers::extract_body<PatchNodeBody>(request.http, state.body_limit);
  if (!body) return reply(rejection_answer(body.error()));
  // Built before `id` is moved into the job, for the callback to use when the job finds no node.
  std::string not_found = node_not_found_text(*id);
  run_graph_job<std::optional<TesNode>>(
      state,
      [id = std::move(*id), body = std::move(*body)](db::Connection& conn, AppState&) {
        return patch_node(conn, id, body);
      },
      announce_record<TesNode>(state, std::move(reply), 200, std::move(not_found)));
}

void api_put_node(RouteRequest request, ApiState state, net::Reply reply) {
  // The shared PUT frame gets all that is particular to this route: the input type, the text for
  // an unknown id and the function that writes the row. api_put_node_size differs from it only in
  // the input type and that function.
  put_by_path_id<TesNode, UpdateNodeInput>(request, state, std::move(reply), "nodes", node_not_found_text,
                                           update_node_row);
}

void api_put_node_size(RouteRequest request, ApiState state, net::Reply reply) {
  put_by_path_id<TesNode, NodeSizeInput>(request, state, std::move(reply), "nodes", node_not_found_text,
                                         set_node_size_row);
}

void api_move_nodes_batch(RouteRequest request, ApiState state, net::Reply reply) {
  auto body = http_readers::extract_body<std::vector<PositionUpdate>>(request.http, state.body_limit);
  if (!body) return reply(rejection_answer(body.error()));
  // The request's records are turned into the command's own type in body order. The id strings are
  // moved out, so `body` must not be read after this loop.
  std::vector<NodePosition> positions;
  positions.reserve(body->size());
  for (PositionUpdate& p : *body) positions.push_back({std::move(p.id), p.x, p.y});
  run_graph_job<void>(
      state,
      [positions = std::move(positions)](db::Connection& conn, AppState&) {
        // The transaction's result is returned as the job's outcome, so a move that fails is
        // reported as a failure and not answered as done.
        return conn.transaction([&]() { return move_nodes(conn, positions); });
      },
      announce_no_content(state, std::move(reply)));
}

void api_delete_node(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  // The session server notes the files of the node's file items, which its restore may name again.
  run_graph_job<void>(
      state,
      [id = std::move(*id), session = state.session](db::Connection& conn, AppState&) {
        // `session` is captured by value, apart from `state`, and its being null chooses the plain
        // delete. The dereference is reached only when it is set.
        return session ? delete_node_noting_files(conn, id, *session) : delete_node_row(conn, id);
      },
      announce_no_content(state, std::move(reply)));
}

void api_restore_node(RouteRequest request, ApiState state, net::Reply reply) {
  auto node = http_readers::extract_body<TesNode>(request.http, state.body_limit);
  if (!node) return reply(rejection_answer(node.error()));
  run_graph_job<std::optional<TesNode>>(
      state,
      [node = std::move(*node), session = state.session](db::Connection& conn,
                                                         AppState& app) -> Result<std::optional<TesNode>> {
        // On the session server no file item may come back pointing at a file of the host.
        if (session && !file_items_stay_in_session(node, app.projects_dir, *session)) return std::nullopt;
        // Reached only after the file check has passed, so a refused node has written nothing. A
        // failed write leaves through TRY as an error, which is kept apart from the empty optional
        // of a refusal.
        return std::optional<TesNode>(TRY(write_full_node(conn, node)));
      },
      announce<std::optional<TesNode>>(state, std::move(reply), [](const Result<std::optional<TesNode>>& outcome) {
        // The order matters: an error has no optional to look into, and an empty optional has no
        // node. Empty means refused here, not missing, which is why this handler writes its own
        // answers instead of using the 404 of announce_record.
        if (!outcome) return error_answer(500, outcome.error());
        if (!*outcome) return error_answer(403, kUploadViaFileRoute);
        return json_answer(200, records::to_text(**outcome));
      }));
}

}  // namespace tes::http_api
