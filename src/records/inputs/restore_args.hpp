#pragma once
// Arguments of the three restore commands: the full node, edge and region records the
// system answered earlier, read through the graph records' own field tables.
#include "records/arg_frame.hpp"
#include "records/edge.hpp"
#include "records/node.hpp"
#include "records/region.hpp"

namespace tes {

TES_ARGUMENT_READER(TesNode, tes_node)
TES_ARGUMENT_READER(NodeLink, node_link)
TES_ARGUMENT_READER(NodeMedia, node_media)
TES_ARGUMENT_READER(NodeParamValue, node_param_value)
TES_ARGUMENT_LIST_READER(NodeLink, node_link)
TES_ARGUMENT_LIST_READER(NodeMedia, node_media)
TES_ARGUMENT_LIST_READER(NodeParamValue, node_param_value)

TES_ARGUMENT_READER(TesEdge, tes_edge)
TES_ARGUMENT_READER(EdgeParamValue, edge_param_value)
TES_ARGUMENT_READER(WaypointPoint, waypoint_point)
TES_ARGUMENT_LIST_READER(EdgeParamValue, edge_param_value)
TES_ARGUMENT_LIST_READER(WaypointPoint, waypoint_point)

TES_ARGUMENT_READER(TesRegion, tes_region)

}  // namespace tes
