/*
 * Lists the keys of the edge inputs in the order their array form takes them, so moving an entry
 * changes the meaning of a positional argument.
 */
#include "records/inputs/edge_inputs.hpp"

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(EdgeParamValueInput, req("paramDefId", &R::param_def_id), opt("value", &R::value),
                 req("isEnabled", &R::is_enabled));

// The array form needs both handles (null for none); the last three may be left off.
TES_RECORD_TABLE(CreateEdgeInput, req("sourceId", &R::source_id), req("targetId", &R::target_id),
                 opt("sourceHandle", &R::source_handle), opt("targetHandle", &R::target_handle),
                 def("paramValues", &R::param_values), opt_def("externalId", &R::external_id),
                 opt_def("color", &R::color));

// An array of the id alone is enough: param_values is then empty, and label and color hold
// nothing.
TES_RECORD_TABLE(UpdateEdgeInput, req("id", &R::id), def("paramValues", &R::param_values), opt_def("label", &R::label),
                 opt_def("color", &R::color));

// An empty paramValues list is still a value here, distinct from a key left out.
TES_RECORD_TABLE(PatchEdgeBody, opt("paramValues", &R::param_values), opt("externalId", &R::external_id),
                 opt("label", &R::label), opt("color", &R::color), opt("sourceId", &R::source_id),
                 opt("targetId", &R::target_id), opt("sourceHandle", &R::source_handle),
                 opt("targetHandle", &R::target_handle));

// The array form needs its second element even to clear: ["e1", null].
TES_RECORD_TABLE(UpdateEdgeWaypointsInput, req("id", &R::id), opt("waypoints", &R::waypoints));

}  // namespace tes
