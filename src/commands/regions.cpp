/*
 * Runs the region commands on the active tab's graph. Each command passes its work to
 * on_active_graph or execute_on_active_graph, and the `_row` functions hold the part that needs
 * only a connection. Creating and updating end with load_region on the same connection, so the
 * answer comes from the stored row rather than from the input.
 */
#include "commands/regions.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.hpp"
#include "commands/command_frame.hpp"
#include "commands/region_rows.hpp"
#include "db/sqlite.hpp"
#include "records/inputs/region_inputs.hpp"
#include "records/region.hpp"
#include "util/random.hpp"
#include "util/result.hpp"
#include "util/time.hpp"

namespace tes {

namespace {

// One UPDATE of the region, then the region as stored.
template <class... A>
Result<TesRegion> update_and_reload(SharedAppState& state, std::string_view sql, const std::string& id,
                                    const A&... params) {
  return on_active_graph(state, [&](db::Connection& conn) -> Result<TesRegion> {
    // An UPDATE that matches no row still succeeds in SQL, so an unknown id is reported by the
    // reload below, as "Query returned no rows".
    TRY(conn.execute(sql, id, params...));
    return load_region(conn, id);
  });
}

}  // namespace

Result<std::vector<TesRegion>> get_all_regions(SharedAppState& state) {
  return on_active_graph(state, [](db::Connection& conn) { return load_all_regions(conn); });
}

Result<TesRegion> create_region_row(db::Connection& conn, const CreateRegionInput& input) {
  // Made here rather than by the database, because the reload needs it after the INSERT.
  std::string id = new_uuid_v4();
  // Columns left out of the list, such as z_order, is_locked and is_minimized, take their table
  // defaults.
  TRY(
      conn.execute("INSERT INTO regions (id, title, x, y, width, height, color, created_at) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                   id, input.title, input.x, input.y, input.width, input.height, input.color, now_rfc3339()));
  return load_region(conn, id);
}

Result<TesRegion> create_region(SharedAppState& state, const CreateRegionInput& input) {
  return on_active_graph(state, [&](db::Connection& conn) { return create_region_row(conn, input); });
}

// Leaves created_at, z_order and the two flags as stored. An unknown id changes nothing and then
// fails in load_region.
Result<TesRegion> update_region_row(db::Connection& conn, const UpdateRegionInput& input) {
  // Bound by number: the input carries size before position, the statement the other way.
  TRY(conn.execute("UPDATE regions SET title=?2, x=?3, y=?4, width=?5, height=?6, color=?7 WHERE id=?1", input.id,
                   input.title, input.x, input.y, input.width, input.height, input.color));
  return load_region(conn, input.id);
}

Result<TesRegion> update_region(SharedAppState& state, const UpdateRegionInput& input) {
  return on_active_graph(state, [&](db::Connection& conn) { return update_region_row(conn, input); });
}

Result<TesRegion> set_region_locked(SharedAppState& state, const std::string& id, bool locked) {
  return update_and_reload(state, "UPDATE regions SET is_locked=?2 WHERE id=?1", id, locked);
}

Result<TesRegion> set_region_minimized(SharedAppState& state, const std::string& id, bool minimized) {
  return update_and_reload(state, "UPDATE regions SET is_minimized=?2 WHERE id=?1", id, minimized);
}

Result<TesRegion> set_region_z_order(SharedAppState& state, const std::string& id, std::int64_t z_order) {
  return update_and_reload(state, "UPDATE regions SET z_order=?2 WHERE id=?1", id, z_order);
}

Status delete_region(SharedAppState& state, const std::string& id) {
  return execute_on_active_graph(state, "DELETE FROM regions WHERE id=?1", id);
}

// Unlike create_region this keeps the record's own id, and a row already stored under that id is
// replaced.
Result<TesRegion> restore_region(SharedAppState& state, const TesRegion& region) {
  return on_active_graph(state, [&](db::Connection& conn) { return insert_or_replace_region(conn, region); });
}

}  // namespace tes
