/*
 * Moves edges between records and the rows of edges and edge_param_values, and picks the sides a
 * new edge attaches to. Reads and inserts build their SQL from the same column tables, so the
 * column order is kept in one place. A write puts the edge row in first and its values after it,
 * because each value row points at the edge's id. Only insert_or_replace_edge opens a transaction
 * here; the other writers of several rows count on the caller's. Handles are chosen on the input,
 * before it becomes a row: two node centres give an offset, and the offset gives the pair of
 * sides.
 */
#include "commands/edge_rows.hpp"

#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/owned_rows.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "util/random.hpp"
#include "util/result.hpp"
#include "util/scope_exit.hpp"
#include "util/time.hpp"

namespace tes {

namespace {

std::string edge_query(std::string_view tail) { return db::select(kEdgeColumns, "edges", tail); }

std::string value_query(std::string_view tail) { return db::select(kEdgeParamValueColumns, "edge_param_values", tail); }

// The edge's row, created now (so it lists last).
// From the connection's cache: a batch of edges prepares the statement once.
Status insert_edge_row(db::Connection& conn, const TesEdge& edge) {
  db::Statement& row = *TRY(conn.prepare_cached(edge_insert_sql()));
  // The statement stays in the connection's cache after this call, so it is reset on every way
  // out, a failed run included, and the next user finds it ready.
  ScopeExit done([&] { row.reset(); });
  // The edge's columns fill the first parameters and the time goes in right after them, where
  // edge_insert_sql appends created_at.
  row.bind(db::bind_row(kEdgeColumns, row, edge), now_rfc3339());
  TRY(row.run());
  return {};
}

}  // namespace

const std::string& edge_insert_sql() {
  static const std::string sql = db::insert(kEdgeColumns, "INSERT INTO edges", {"created_at"});
  return sql;
}

// Both texts are built at the first call and live until the program ends, so the returned
// reference stays valid.
const std::string& edge_param_value_insert_sql(bool replace) {
  static const std::string plain = db::insert(kEdgeParamValueColumns, "INSERT INTO edge_param_values");
  static const std::string replacing = db::insert(kEdgeParamValueColumns, "INSERT OR REPLACE INTO edge_param_values");
  return replace ? replacing : plain;
}

Result<TesEdge> load_edge(db::Connection& conn, std::string_view id) {
  static const std::string edge_sql = edge_query("WHERE id = ?1");
  static const std::string values_sql = value_query("WHERE edge_id = ?1");
  // A missing edge ends the call here, so values are looked up only for an edge that exists.
  TesEdge edge = TRY(conn.query_row(edge_sql, db::row_reader(kEdgeColumns), id));
  db::Statement values = TRY(conn.prepare(values_sql));
  values.bind(1, id);
  edge.param_values = db::readable_rows(values, db::row_reader(kEdgeParamValueColumns));
  return edge;
}

Status each_edge(db::Connection& conn, const std::function<void(TesEdge&)>& take) {
  static const std::string edges_sql = edge_query("ORDER BY created_at ASC");
  db::Statement stmt = TRY(conn.prepare(edges_sql));
  // The first callback reads the value rows of all edges at once; the second picks out those whose
  // edge_id is the current edge's id, so no query runs per edge.
  return each_row_with_sub_rows(
      stmt, kEdgeColumns,
      [&conn] { return owned_rows(conn, kEdgeParamValueColumns, "edge_param_values", "", &EdgeParamValue::edge_id); },
      [](const std::vector<EdgeParamValue>& values, TesEdge& edge) {
        take_owned_rows(values, &EdgeParamValue::edge_id, edge.id, edge.param_values);
      },
      take);
}

Result<std::vector<TesEdge>> load_all_edges(db::Connection& conn) { return collect_rows(conn, "edges", each_edge); }

Status replace_edge_rows(db::Connection& conn, const TesEdge& edge) {
  // Replacing by id alone: a plain INSERT after the delete fails on an `external_id` held
  // by another edge instead of silently deleting that edge. The delete takes the stored
  // values with it (ON DELETE CASCADE).
  {
    db::Statement& remove = *TRY(conn.prepare_cached("DELETE FROM edges WHERE id = ?1"));
    // Runs at the end of the block, so the delete is reset before the insert below starts.
    ScopeExit done([&] { remove.reset(); });
    remove.bind(1, edge.id);
    TRY(remove.run());
  }
  TRY(insert_edge_row(conn, edge));
  // Replacing is on because a record may list one definition twice: with "a" and then "b" for the
  // same definition, the second insert removes the row of "a" and only "b" stays.
  for (const EdgeParamValue& value : edge.param_values)
    TRY(insert_edge_param_value(conn, edge.id, value.param_def_id, value.value, value.is_enabled, true));
  return {};
}

// The reload comes after the commit, so the answer carries the values under their new ids. If the
// reload fails, the write still stands.
Result<TesEdge> insert_or_replace_edge(db::Connection& conn, const TesEdge& edge) {
  TRY(conn.transaction([&]() { return replace_edge_rows(conn, edge); }));
  return load_edge(conn, edge.id);
}

// The parameter values are not copied either; insert_edge writes them from the input, so this
// record alone is not the whole edge.
TesEdge edge_row_of(const CreateEdgeInput& input, std::string id) {
  TesEdge row;
  row.id = std::move(id);
  row.source_id = input.source_id;
  row.target_id = input.target_id;
  row.source_handle = input.source_handle;
  row.target_handle = input.target_handle;
  row.external_id = input.external_id;
  row.color = input.color;
  return row;
}

Result<std::string> insert_edge(db::Connection& conn, const CreateEdgeInput& input) {
  TesEdge row = edge_row_of(input, new_uuid_v4());
  TRY(insert_edge_row(conn, row));
  // Needs the edge row above. Outside a transaction, a value that fails here would leave the edge
  // stored with only the values before it.
  TRY(insert_edge_param_values(conn, row.id, input.param_values, true));
  return row.id;
}

Status delete_edge_row(db::Connection& conn, std::string_view id) {
  TRY(conn.execute("DELETE FROM edges WHERE id = ?1", id));
  return {};
}

Result<std::optional<std::string>> query_edge_id_by_external_id(db::Connection& conn, std::string_view external_id) {
  db::Statement stmt = TRY(conn.prepare("SELECT id FROM edges WHERE external_id = ?1"));
  stmt.bind(1, external_id);
  // No match is a successful answer holding nothing, which callers can tell apart from a query
  // that failed.
  if (!TRY(stmt.step())) return std::optional<std::string>{};
  return std::optional<std::string>(TRY(db::text_at(stmt, 0)));
}

Status insert_edge_param_value(db::Connection& conn, std::string_view edge_id, std::string_view param_def_id,
                               const std::optional<std::string>& value, bool is_enabled, bool replace) {
  EdgeParamValue row;
  row.id = new_uuid_v4();
  row.edge_id = edge_id;
  row.param_def_id = param_def_id;
  row.value = value;
  row.is_enabled = is_enabled;
  TRY(db::write_row(conn, edge_param_value_insert_sql(replace), kEdgeParamValueColumns, row));
  return {};
}

Status insert_edge_param_values(db::Connection& conn, std::string_view edge_id,
                                std::span<const EdgeParamValueInput> values, bool replace) {
  for (const EdgeParamValueInput& value : values)
    TRY(insert_edge_param_value(conn, edge_id, value.param_def_id, value.value, value.is_enabled, replace));
  return {};
}

std::optional<std::pair<double, double>> node_center(db::Connection& conn, std::string_view node_id) {
  auto center = conn.query_row(
      "SELECT x, y, width, height FROM nodes WHERE id=?1",
      [](const db::Statement& row) -> Result<std::pair<double, double>> {
        double x = TRY(row.get<double>(0));
        double y = TRY(row.get<double>(1));
        auto width = TRY(row.get<std::optional<double>>(2));
        auto height = TRY(row.get<std::optional<double>>(3));
        // Each side falls back on its own: a node at (100, 50) with width 300 and no height has
        // its centre at (100 + 150, 50 + 40) = (250, 90).
        return std::pair{x + (width ? *width * 0.5 : 100.0), y + (height ? *height * 0.5 : 40.0)};
      },
      node_id);
  // The error itself is dropped here, so callers cannot tell a missing node from an unreadable
  // one.
  if (!center) return std::nullopt;
  return *center;
}

// An offset of (120, -50) is horizontal and gives right to left; (-30, -80) is vertical and gives
// top to bottom. Ties count as horizontal, so two nodes with the same centre, offset (0, 0), also
// get right to left.
std::pair<std::string, std::string> edge_handles_for_offset(double dx, double dy) {
  bool horizontal = std::fabs(dx) >= std::fabs(dy);
  if (horizontal && dx >= 0) return {"right", "left"};
  if (horizontal) return {"left", "right"};
  if (dy >= 0) return {"bottom", "top"};
  return {"top", "bottom"};
}

void assign_edge_handles(db::Connection& conn, CreateEdgeInput& input) {
  // One given handle is enough to leave both alone: a source handle "top" without a target handle
  // stays "top" and none.
  if (input.source_handle || input.target_handle) return;
  auto p = node_center(conn, input.source_id);
  if (!p) return;
  auto q = node_center(conn, input.target_id);
  if (!q) return;
  auto [source, target] = edge_handles_for_offset(q->first - p->first, q->second - p->second);
  // Both centres are known by now, so the input gets either both handles or neither.
  input.source_handle = std::move(source);
  input.target_handle = std::move(target);
}

}  // namespace tes
