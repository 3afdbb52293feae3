/*
 * Lists the JSON keys of an edge, its parameter values and its bend points for the shared record
 * readers and writers to walk; the two functions at the end handle a bend-point list as a text of
 * its own.
 */
#include "records/edge.hpp"

#include <string>
#include <vector>

#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes {

TES_RECORD_TABLE(EdgeParamValue, req("id", &R::id), req("edgeId", &R::edge_id), req("paramDefId", &R::param_def_id),
                 opt("value", &R::value), req("isEnabled", &R::is_enabled));

TES_RECORD_TABLE(WaypointPoint, req("x", &R::x), req("y", &R::y));

// The last four fields may be left off the array form, so six elements are enough; the two handles
// still need theirs, null for none.
TES_RECORD_TABLE(TesEdge, req("id", &R::id), req("sourceId", &R::source_id), req("targetId", &R::target_id),
                 opt("sourceHandle", &R::source_handle), opt("targetHandle", &R::target_handle),
                 req("paramValues", &R::param_values), opt_def("waypoints", &R::waypoints),
                 opt_def("externalId", &R::external_id), opt_def("label", &R::label), opt_def("color", &R::color));

std::string serialize_waypoint_list_text(const std::vector<WaypointPoint>& points) { return records::to_text(points); }

Result<std::vector<WaypointPoint>> decode_waypoint_point_list_json(std::string_view text) {
  return records::decode_json<std::vector<WaypointPoint>>(text);
}

}  // namespace tes
