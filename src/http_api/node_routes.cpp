#include "http_api/node_routes.hpp"

#include <optional>
#include <string>
#include <vector>

#include "commands/node_queries.hpp"
#include "commands/node_rows.hpp"
#include "commands/nodes.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/state_jobs.hpp"
#include "http_api/web_view_events.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/query_records.hpp"
#include "records/inputs/node_inputs.hpp"

namespace tes::http_api {

namespace {

// A read job whose list is answered 200.
template <class T>
void answer_list(const ApiState& state, std::move_only_function<Result<std::vector<T>>(db::Connection&)> read,
                 net::Reply reply) {
  run_graph_job<std::vector<T>>(
      state, [read = std::move(read)](db::Connection& conn, AppState&) mutable { return read(conn); },
      [reply = std::move(reply)](Result<std::vector<T>> outcome) mutable { reply(answer_json(outcome, 200)); });
}

// Creates the inputs in one job; on success tells the web view and answers 201 with what
// `answer` makes of the new nodes.
template <class Answer>
void create_from(const ApiState& state, std::vector<CreateNodeInput> inputs, net::Reply reply, Answer answer) {
  run_graph_job<std::vector<TesNode>>(
      state, [inputs = std::move(inputs)](db::Connection& conn, AppState&) { return create_nodes(conn, inputs); },
      [state, reply = std::move(reply), answer](Result<std::vector<TesNode>> outcome) mutable {
        if (!outcome) return reply(error_answer(500, outcome.error()));
        emit_graph_changed(state);
        reply(json_answer(201, answer(*outcome)));
      });
}

}  // namespace

void api_list_nodes(RouteRequest request, ApiState state, net::Reply reply) {
  auto query = http_readers::extract_query<NodeListQuery>(request.http);
  if (!query) return reply(rejection_answer(query.error()));
  answer_list<TesNode>(
      state, [q = std::move(*query)](db::Connection& conn) { return find_nodes(conn, q.external_id, q.tag, q.search); },
      std::move(reply));
}

void api_get_node(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  std::string not_found = node_not_found_text(*id);
  run_graph_job<std::optional<TesNode>>(
      state,
      [id = std::move(*id)](db::Connection& conn, AppState&) -> Result<std::optional<TesNode>> {
        // Every failure of the load, a missing row or another, is a node not found.
        auto node = load_node(conn, id);
        if (!node) return std::optional<TesNode>{};
        return std::optional<TesNode>(std::move(*node));
      },
      [reply = std::move(reply), not_found = std::move(not_found)](Result<std::optional<TesNode>> outcome) mutable {
        reply(answer_record(outcome, 200, not_found));
      });
}

void api_node_edges(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  answer_list<TesEdge>(
      state, [id = std::move(*id)](db::Connection& conn) { return load_node_edges(conn, id); }, std::move(reply));
}

void api_node_neighbors(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  auto query = http_readers::extract_query<NeighborsQuery>(request.http);
  if (!query) return reply(rejection_answer(query.error()));
  answer_list<TesNode>(
      state,
      [id = std::move(*id), direction = query->direction.value_or("both")](db::Connection& conn) {
        return load_neighbor_nodes(conn, id, direction);
      },
      std::move(reply));
}

void api_create_node(RouteRequest request, ApiState state, net::Reply reply) {
  auto input = http_readers::extract_body<CreateNodeInput>(request.http, state.body_limit);
  if (!input) return reply(rejection_answer(input.error()));
  std::vector<CreateNodeInput> one;
  one.push_back(std::move(*input));
  create_from(state, std::move(one), std::move(reply),
              [](const std::vector<TesNode>& nodes) { return records::to_text(nodes.front()); });
}

void api_create_nodes_batch(RouteRequest request, ApiState state, net::Reply reply) {
  auto inputs = http_readers::extract_body<std::vector<CreateNodeInput>>(request.http, state.body_limit);
  if (!inputs) return reply(rejection_answer(inputs.error()));
  create_from(state, std::move(*inputs), std::move(reply),
              [](const std::vector<TesNode>& nodes) { return records::to_text(nodes); });
}

}  // namespace tes::http_api
