#include "commands/edge_rows.hpp"

#include <cmath>
#include <unordered_map>

#include "commands/row_reads.hpp"
#include "util/random.hpp"
#include "util/time.hpp"

namespace tes {

namespace {

std::string edge_query(std::string_view tail) {
  return "SELECT " + std::string(kEdgeColumns) + " FROM edges " + std::string(tail);
}

std::string value_query(std::string_view tail) {
  std::string sql = "SELECT " + std::string(kEdgeParamValueColumns) + " FROM edge_param_values";
  if (!tail.empty()) sql += " " + std::string(tail);
  return sql;
}

}  // namespace

Result<TesEdge> read_edge_row(const db::Statement& row) {
  TesEdge edge;
  edge.id = TRY(rows::text_at(row, 0));
  edge.source_id = TRY(rows::text_at(row, 1));
  edge.target_id = TRY(rows::text_at(row, 2));
  edge.source_handle = TRY(rows::opt_text_at(row, 3));
  edge.target_handle = TRY(rows::opt_text_at(row, 4));
  if (auto text = TRY(rows::opt_text_at(row, 5))) {
    if (auto points = decode_waypoint_point_list_json(*text)) edge.waypoints = std::move(*points);
  }
  edge.external_id = TRY(rows::opt_text_at(row, 6));
  edge.label = TRY(rows::opt_text_at(row, 7));
  edge.color = TRY(rows::opt_text_at(row, 8));
  return edge;
}

Result<EdgeParamValue> read_edge_param_value_row(const db::Statement& row) {
  EdgeParamValue value;
  value.id = TRY(rows::text_at(row, 0));
  value.edge_id = TRY(rows::text_at(row, 1));
  value.param_def_id = TRY(rows::text_at(row, 2));
  value.value = TRY(rows::opt_text_at(row, 3));
  value.is_enabled = TRY(row.get<bool>(4));
  return value;
}

Result<TesEdge> load_edge(db::Connection& conn, std::string_view id) {
  TesEdge edge = TRY(conn.query_row(edge_query("WHERE id = ?1"), read_edge_row, id));
  db::Statement values = TRY(conn.prepare(value_query("WHERE edge_id = ?1")));
  values.bind(1, id);
  edge.param_values = rows::readable_rows(values, read_edge_param_value_row);
  return edge;
}

Result<std::vector<TesEdge>> load_all_edges(db::Connection& conn) {
  db::Statement stmt = TRY(conn.prepare(edge_query("ORDER BY created_at ASC")));
  std::vector<TesEdge> edges = rows::readable_rows(stmt, read_edge_row);
  if (edges.empty()) return edges;

  std::unordered_map<std::string_view, std::size_t> position;
  position.reserve(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) position.emplace(edges[i].id, i);

  db::Statement values = TRY(conn.prepare(value_query("")));
  for (auto& value : rows::readable_rows(values, read_edge_param_value_row)) {
    auto found = position.find(value.edge_id);
    if (found != position.end()) edges[found->second].param_values.push_back(std::move(value));
  }
  return edges;
}

Result<TesEdge> insert_or_replace_edge(db::Connection& conn, const TesEdge& edge) {
  std::string created_at = now_rfc3339();
  std::optional<std::string> waypoints;
  if (edge.waypoints) waypoints = serialize_waypoint_list_text(*edge.waypoints);

  TRY(conn.transaction([&]() -> Status {
    // Replacing by id alone: a plain INSERT after the delete fails on an `external_id` held
    // by another edge instead of silently deleting that edge. The delete takes the stored
    // values with it (ON DELETE CASCADE).
    TRY(conn.execute("DELETE FROM edges WHERE id = ?1", edge.id));
    TRY(conn.execute(
        "INSERT INTO edges (id, source_id, target_id, source_handle, target_handle, waypoints, "
        "external_id, label, color, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
        edge.id, edge.source_id, edge.target_id, edge.source_handle, edge.target_handle, waypoints,
        edge.external_id, edge.label, edge.color, created_at));
    for (const EdgeParamValue& value : edge.param_values)
      TRY(insert_edge_param_value(conn, edge.id, value.param_def_id, value.value, value.is_enabled, true));
    return {};
  }));
  return load_edge(conn, edge.id);
}

Status insert_edge_param_value(db::Connection& conn, std::string_view edge_id, std::string_view param_def_id,
                               const std::optional<std::string>& value, bool is_enabled, bool replace) {
  std::string_view sql =
      replace ? "INSERT OR REPLACE INTO edge_param_values (id, edge_id, param_def_id, value, is_enabled) "
                "VALUES (?1, ?2, ?3, ?4, ?5)"
              : "INSERT INTO edge_param_values (id, edge_id, param_def_id, value, is_enabled) "
                "VALUES (?1, ?2, ?3, ?4, ?5)";
  TRY(conn.execute(sql, new_uuid_v4(), edge_id, param_def_id, value, is_enabled));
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
        return std::pair{x + (width ? *width * 0.5 : 100.0), y + (height ? *height * 0.5 : 40.0)};
      },
      node_id);
  if (!center) return std::nullopt;
  return *center;
}

std::pair<std::string, std::string> edge_handles_for_offset(double dx, double dy) {
  bool horizontal = std::fabs(dx) >= std::fabs(dy);
  if (horizontal && dx >= 0) return {"right", "left"};
  if (horizontal) return {"left", "right"};
  if (dy >= 0) return {"bottom", "top"};
  return {"top", "bottom"};
}

void assign_edge_handles(db::Connection& conn, CreateEdgeInput& input) {
  if (input.source_handle || input.target_handle) return;
  auto p = node_center(conn, input.source_id);
  if (!p) return;
  auto q = node_center(conn, input.target_id);
  if (!q) return;
  auto [source, target] = edge_handles_for_offset(q->first - p->first, q->second - p->second);
  input.source_handle = std::move(source);
  input.target_handle = std::move(target);
}

}  // namespace tes
