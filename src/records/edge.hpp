#pragma once
// A graph edge with its parameter values and bend points, and their JSON forms.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/columns.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes {

struct EdgeParamValue {
  std::string id;
  std::string edge_id;
  std::string param_def_id;
  std::optional<std::string> value;
  bool is_enabled = false;
  static const records::Table<EdgeParamValue>& table();
  friend bool operator==(const EdgeParamValue&, const EdgeParamValue&) = default;
};

struct WaypointPoint {
  double x = 0;
  double y = 0;
  static const records::Table<WaypointPoint>& table();
  friend bool operator==(const WaypointPoint&, const WaypointPoint&) = default;
};

struct TesEdge {
  std::string id;
  std::string source_id;
  std::string target_id;
  std::optional<std::string> source_handle;
  std::optional<std::string> target_handle;
  std::vector<EdgeParamValue> param_values;
  // None when no list is stored; an empty list is a different thing.
  std::optional<std::vector<WaypointPoint>> waypoints;
  std::optional<std::string> external_id;
  std::optional<std::string> label;
  std::optional<std::string> color;
  static const records::Table<TesEdge>& table();
  friend bool operator==(const TesEdge&, const TesEdge&) = default;
};

// The stored rows: the table `edges` (its `created_at` only orders the list and is bound by
// the writers after these columns) and `edge_param_values`. An edge's row leaves out its values.
inline constexpr records::Columns kEdgeColumns{records::col("id", &TesEdge::id),
                                               records::col("source_id", &TesEdge::source_id),
                                               records::col("target_id", &TesEdge::target_id),
                                               records::col("source_handle", &TesEdge::source_handle),
                                               records::col("target_handle", &TesEdge::target_handle),
                                               records::json_col("waypoints", &TesEdge::waypoints),
                                               records::col("external_id", &TesEdge::external_id),
                                               records::col("label", &TesEdge::label),
                                               records::col("color", &TesEdge::color)};

inline constexpr records::Columns kEdgeParamValueColumns{
    records::col("id", &EdgeParamValue::id), records::col("edge_id", &EdgeParamValue::edge_id),
    records::col("param_def_id", &EdgeParamValue::param_def_id), records::col("value", &EdgeParamValue::value),
    records::col("is_enabled", &EdgeParamValue::is_enabled)};

// The text of the `waypoints` column and of the `waypoints` member of the compact forms,
// e.g. [{"x":120.0,"y":-40.5},{"x":300.0,"y":0.0}]; only for a present list.
std::string serialize_waypoint_list_text(const std::vector<WaypointPoint>& points);
// A whole column text: one JSON array of points with only blanks around it.
Result<std::vector<WaypointPoint>> decode_waypoint_point_list_json(std::string_view text);

}  // namespace tes
