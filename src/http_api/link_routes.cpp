/*
 * Serves the links attached to nodes: listing and adding go by the node's id, patching and
 * deleting by the link's own. Input is checked before a graph job is started, and bodies are read
 * under the state's limit. Adding and patching both read the row back after writing, so the answer
 * shows what is stored. The three changing routes notify the web view on success.
 */
#include "http_api/link_routes.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/link_media_rows.hpp"
#include "db/sqlite.hpp"
#include "http_api/api_state.hpp"
#include "http_api/changing_jobs.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/link_media_bodies.hpp"
#include "net/http_message.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes::http_api {

void api_list_node_links(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  run_graph_job<std::vector<NodeLink>>(
      state, [id = std::move(*id)](db::Connection& conn, AppState&) { return list_node_links(conn, id); },
      answer_read<std::vector<NodeLink>>(std::move(reply)));
}

void api_add_node_link(RouteRequest request, ApiState state, net::Reply reply) {
  auto node_id = take_path_id(request);
  if (!node_id) return reply(std::move(node_id.error()));
  auto body = http_readers::extract_body<CreateLinkBody>(request.http, state.body_limit);
  if (!body) return reply(rejection_answer(body.error()));
  run_graph_job<NodeLink>(
      state,
      [node_id = std::move(*node_id), body = std::move(*body)](db::Connection& conn, AppState&) -> Result<NodeLink> {
        NodeLink link = TRY(insert_node_link(conn, node_id, body.url, body.label));
        // Runs in the same job as the insert; if this read fails the answer is 500, although the
        // insert has already succeeded.
        return query_node_link_row(conn, link.id);
      },
      announce_json<NodeLink>(state, std::move(reply), 201));
}

void api_patch_link(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  auto body = http_readers::extract_body<PatchLinkBody>(request.http, state.body_limit);
  if (!body) return reply(rejection_answer(body.error()));
  // Worded now because the id is moved into the job below.
  std::string not_found = "Link '" + *id + "' not found";
  run_graph_job<std::optional<NodeLink>>(
      state,
      [id = std::move(*id), body = std::move(*body)](db::Connection& conn,
                                                     AppState&) -> Result<std::optional<NodeLink>> {
        std::optional<NodeLink> current = TRY(find_node_link_row(conn, id));
        // An unknown id ends the job here with nothing written, and the empty record becomes the
        // 404.
        if (!current) return std::optional<NodeLink>{};
        NodeLink link = std::move(*current);
        // A key left out (or null) keeps the stored value; a label cannot be cleared here.
        if (body.url) link.url = *body.url;
        if (body.label) link.label = body.label;
        // Both columns are written each time, which is why the current row is loaded first: a body
        // of {"label":"Docs"} writes the old url back beside the new label. Read, merge and write
        // share one job.
        TRY(conn.execute("UPDATE node_links SET url=?2, label=?3 WHERE id=?1", id, link.url, link.label));
        return std::optional<NodeLink>(TRY(query_node_link_row(conn, id)));
      },
      announce_record<NodeLink>(state, std::move(reply), 200, std::move(not_found)));
}

void api_delete_link(RouteRequest request, ApiState state, net::Reply reply) {
  // The job keeps just a view of this SQL and runs later, so the text must outlive the call, as a
  // literal does.
  delete_by_path_id(request, state, "DELETE FROM node_links WHERE id = ?1", std::move(reply));
}

}  // namespace tes::http_api
