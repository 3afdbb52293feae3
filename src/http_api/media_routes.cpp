/*
 * Lists, adds, changes and deletes the media rows of nodes. A handler checks the path id and the
 * body before it queues a database job, so a malformed request does not take a turn on the
 * application lock. In a hosted session, where state.session is set, the JSON routes may not
 * create a file item or point one at another source; such requests get a 403 that names the file
 * route. Changes are answered through the announcing helpers, the list through a plain read.
 */
#include "http_api/media_routes.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/link_media_rows.hpp"
#include "db/sqlite.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/changing_jobs.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/link_media_bodies.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/node.hpp"
#include "util/random.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

// What a change of an item comes to: the item as stored, no such item, or a refusal.
struct MediaChange {
  // Expected refusals travel as values of a job that succeeded, which leaves the error side of the
  // Result to database failures. `media` is filled in for Changed alone.
  enum class Kind { Changed, NotFound, Refused } kind = Kind::Changed;
  NodeMedia media;
};

}  // namespace

// Callers build this text before they move the id into a job. The file routes use it too, so both
// give the same 404.
std::string media_not_found(std::string_view id) { return "Media '" + std::string(id) + "' not found"; }

void api_list_node_media(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  run_graph_job<std::vector<NodeMedia>>(
      state, [id = std::move(*id)](db::Connection& conn, AppState&) { return list_node_media(conn, id); },
      answer_read<std::vector<NodeMedia>>(std::move(reply)));
}

void api_add_node_media(RouteRequest request, ApiState state, net::Reply reply) {
  auto node_id = take_path_id(request);
  if (!node_id) return reply(std::move(node_id.error()));
  auto input = http_readers::extract_body<AddMediaInput>(request.http, state.body_limit);
  if (!input) return reply(rejection_answer(input.error()));
  // This needs nothing but the request, so it is refused before a job is queued. Outside a session
  // a file item may be added by its path.
  if (state.session && input->src_type == "file") return reply(error_answer(403, kUploadViaFileRoute));
  run_graph_job<NodeMedia>(
      state,
      [node_id = std::move(*node_id), input = std::move(*input)](db::Connection& conn, AppState&) -> Result<NodeMedia> {
        // The new row is read back by its id instead of answering with the values sent, so the
        // client sees what was stored.
        NodeMedia added = TRY(insert_node_media(conn, {new_uuid_v4(), node_id, input.label, input.src, input.src_type,
                                                       input.media_type, 0, input.show_on_card}));
        return query_node_media_row(conn, added.id);
      },
      announce_json<NodeMedia>(state, std::move(reply), 201));
}

// In a session the change is checked twice: here against the body alone, and inside the job
// against the stored row, whose type is not known earlier.
void api_patch_media(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  auto body = http_readers::extract_body<PatchMediaBody>(request.http, state.body_limit);
  if (!body) return reply(rejection_answer(body.error()));
  // Reduced to a flag so that the job can capture it without the whole state.
  const bool shared = state.session != nullptr;
  if (shared && body->src_type == "file") return reply(error_answer(403, kReplaceViaFileRoute));
  std::string not_found = media_not_found(*id);
  run_graph_job<MediaChange>(
      state,
      [id = std::move(*id), body = std::move(*body), shared](db::Connection& conn, AppState&) -> Result<MediaChange> {
        std::optional<NodeMedia> current = TRY(find_node_media_row(conn, id));
        if (!current) return MediaChange{MediaChange::Kind::NotFound, {}};
        NodeMedia m = std::move(*current);
        // A body with just a new `src` would redirect a stored file item, so it is refused. With a
        // `src_type` other than "file" beside it the item stops being a file item and the change
        // passes; "file" itself was turned away above.
        if (shared && body.src && !body.src_type && m.src_type == "file")
          return MediaChange{MediaChange::Kind::Refused, {}};
        // Node and media type stay as stored.
        m.label = body.label.value_or(m.label);
        // An absent field keeps its stored value: a body with just a label changes the label and
        // writes the other four columns back as they were. Reading and writing in one job keeps
        // another job's change from being lost in between.
        m.src = body.src.value_or(m.src);
        m.src_type = body.src_type.value_or(m.src_type);
        m.sort_order = body.sort_order.value_or(m.sort_order);
        m.show_on_card = body.show_on_card.value_or(m.show_on_card);
        TRY(
            conn.execute("UPDATE node_media SET label=?2, show_on_card=?3, sort_order=?4, src=?5, src_type=?6 "
                         "WHERE id=?1",
                         id, m.label, m.show_on_card, m.sort_order, m.src, m.src_type));
        return MediaChange{MediaChange::Kind::Changed, TRY(query_node_media_row(conn, id))};
      },
      announce<MediaChange>(state, std::move(reply),
                            [not_found = std::move(not_found)](const Result<MediaChange>& outcome) {
                              // Maps the outcome to a status: 500 for a failed job, 404 and 403
                              // for the two expected refusals. Only Changed leaves the switch and
                              // reaches the 200 below, where `media` holds the stored row.
                              if (!outcome) return error_answer(500, outcome.error());
                              switch (outcome->kind) {
                                case MediaChange::Kind::NotFound:
                                  return error_answer(404, not_found);
                                case MediaChange::Kind::Refused:
                                  return error_answer(403, kReplaceViaFileRoute);
                                case MediaChange::Kind::Changed:
                                  break;
                              }
                              return json_answer(200, records::to_text(outcome->media));
                            }));
}

void api_delete_media(RouteRequest request, ApiState state, net::Reply reply) {
  // The helper takes the id from the path itself, so nothing is checked here; ?1 in the statement
  // stands for that id.
  delete_by_path_id(request, state, "DELETE FROM node_media WHERE id = ?1", std::move(reply));
}

}  // namespace tes::http_api
