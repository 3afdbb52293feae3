/*
 * Serves the regions of a graph: requests are parsed up front, the database work runs in a job,
 * and the outcome is sent as JSON or as a bare status. Two ways of changing a region stand side by
 * side: the PUT hands its whole input to a row function, while the PATCH reads the stored row,
 * lays the given fields over it and writes the whole row back. GET and PATCH share one reading
 * helper, so both treat a region they cannot load as not found.
 */
#include "http_api/region_routes.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/region_rows.hpp"
#include "commands/regions.hpp"
#include "db/sqlite.hpp"
#include "http_api/api_state.hpp"
#include "http_api/changing_jobs.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/region_tab_bodies.hpp"
#include "net/http_message.hpp"
#include "records/inputs/region_inputs.hpp"
#include "records/region.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

// Besides being called here, it is passed as a function to the PUT frame, so its signature has to
// suit put_by_path_id.
std::string region_not_found(std::string_view id) { return "Region '" + std::string(id) + "' not found"; }

// Any failure to read the region, a missing row or an unreadable one, is no region.
std::optional<TesRegion> region_if_readable(db::Connection& conn, std::string_view id) {
  auto region = load_region(conn, id);
  if (!region) return std::nullopt;
  return std::move(*region);
}

}  // namespace

// The request is left unnamed because nothing in it, neither path nor query, affects the list.
void api_list_regions(RouteRequest, ApiState state, net::Reply reply) {
  run_graph_job<std::vector<TesRegion>>(
      state, [](db::Connection& conn, AppState&) { return load_all_regions(conn); },
      answer_read<std::vector<TesRegion>>(std::move(reply)));
}

void api_create_region(RouteRequest request, ApiState state, net::Reply reply) {
  auto input = http_readers::extract_body<CreateRegionInput>(request.http, state.body_limit);
  if (!input) return reply(rejection_answer(input.error()));
  run_graph_job<TesRegion>(
      state, [input = std::move(*input)](db::Connection& conn, AppState&) { return create_region_row(conn, input); },
      announce_json<TesRegion>(state, std::move(reply), 201));
}

void api_get_region(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  // Built before `id` moves into the job, since the callback needs the text afterwards.
  std::string not_found = region_not_found(*id);
  run_graph_job<std::optional<TesRegion>>(
      state,
      [id = std::move(*id)](db::Connection& conn, AppState&) -> Result<std::optional<TesRegion>> {
        // A failed load has already become an empty optional, so it is answered with the
        // `not_found` text and not as an error.
        return region_if_readable(conn, id);
      },
      [reply = std::move(reply), not_found = std::move(not_found)](
          const Result<std::optional<TesRegion>>& outcome) mutable { reply(answer_record(outcome, 200, not_found)); });
}

void api_put_region(RouteRequest request, ApiState state, net::Reply reply) {
  // Only the input type, the not-found text and the row function are particular to regions;
  // reading the id and the body is left to the shared frame.
  put_by_path_id<TesRegion, UpdateRegionInput>(request, state, std::move(reply), "regions", region_not_found,
                                               update_region_row);
}

void api_patch_region(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  auto body = http_readers::extract_body<PatchRegionBody>(request.http, state.body_limit);
  if (!body) return reply(rejection_answer(body.error()));
  std::string not_found = region_not_found(*id);
  run_graph_job<std::optional<TesRegion>>(
      state,
      [id = std::move(*id), body = std::move(*body)](db::Connection& conn,
                                                     AppState&) -> Result<std::optional<TesRegion>> {
        // Reading, merging and writing happen in this one job, so the fields that are kept come
        // from the row as it stands when the job runs.
        std::optional<TesRegion> stored = region_if_readable(conn, id);
        if (!stored) return std::nullopt;
        // A field left out (or null) keeps the stored value, so the colour is never cleared.
        TesRegion r = std::move(*stored);
        // For a stored region at x 10, y 20, the body {"x": 40} gives x 40 and leaves y at 20; the
        // update below then writes both.
        r.title = body.title.value_or(r.title);
        r.x = body.x.value_or(r.x);
        r.y = body.y.value_or(r.y);
        r.width = body.width.value_or(r.width);
        r.height = body.height.value_or(r.height);
        // The region's colour is itself optional, so it is assigned only when one was given; a
        // plain assignment would wipe the stored colour.
        if (body.color) r.color = body.color;
        r.is_locked = body.is_locked.value_or(r.is_locked);
        r.is_minimized = body.is_minimized.value_or(r.is_minimized);
        r.z_order = body.z_order.value_or(r.z_order);
        // The arguments follow the parameter numbers, not their place in the text: `id` is ?1 and
        // comes first although WHERE stands last. A new column needs its number and its argument
        // added at the same position.
        TRY(
            conn.execute("UPDATE regions SET title=?2, x=?3, y=?4, width=?5, height=?6, color=?7,\n"
                         "             is_locked=?8, is_minimized=?9, z_order=?10 WHERE id=?1",
                         id, r.title, r.x, r.y, r.width, r.height, r.color, r.is_locked, r.is_minimized, r.z_order));
        // Loaded again so that the answer shows the row as the database holds it. Unlike the first
        // read, a failure here leaves through TRY as an error, not as a missing region.
        return std::optional<TesRegion>(TRY(load_region(conn, id)));
      },
      announce_record<TesRegion>(state, std::move(reply), 200, std::move(not_found)));
}

void api_delete_region(RouteRequest request, ApiState state, net::Reply reply) {
  // Deleting an id that matches no row is not an error in SQL, so an unknown region is answered
  // like a deleted one.
  delete_by_path_id(request, state, "DELETE FROM regions WHERE id=?1", std::move(reply));
}

void api_restore_region(RouteRequest request, ApiState state, net::Reply reply) {
  auto region = http_readers::extract_body<TesRegion>(request.http, state.body_limit);
  if (!region) return reply(rejection_answer(region.error()));
  // Answered with 200, not the 201 of a creation, because the region returns under the id the body
  // already carries.
  run_graph_job<TesRegion>(
      state,
      [region = std::move(*region)](db::Connection& conn, AppState&) { return insert_or_replace_region(conn, region); },
      announce_json<TesRegion>(state, std::move(reply), 200));
}

}  // namespace tes::http_api
