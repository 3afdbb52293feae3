// The graph rows of the command table: nodes, node links and media, edges, regions.
#include "dispatch/command_row.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/inputs/region_inputs.hpp"
#include "records/inputs/restore_args.hpp"
#include "records/node.hpp"
#include "records/region.hpp"

namespace tes::dispatch {

#define TES_RECORD_ARG(Type, key) record<Type>(key, #Type)

void add_graph_rows(std::vector<CommandRow>& rows) {
  const NotAvailable later;

  // Nodes.
  rows.push_back(make_row("get_all_nodes", later, app_state()));
  rows.push_back(make_row("create_node", later, TES_RECORD_ARG(CreateNodeInput, "input"), app_state()));
  rows.push_back(make_row("update_node", later, TES_RECORD_ARG(UpdateNodeInput, "input"), app_state()));
  rows.push_back(make_row("delete_node", later, text("id"), app_state()));
  rows.push_back(make_row("restore_node", later, TES_RECORD_ARG(TesNode, "node"), app_state()));
  rows.push_back(make_row("update_node_positions", later,
                          Arg<std::vector<NodePosition>, ParamKind::PositionList>{"positions", "NodePosition"},
                          app_state()));
  rows.push_back(make_row("set_node_size", later, text("id"), optional_float("width"), optional_float("height"),
                          app_state()));
  rows.push_back(make_row("set_node_z_order", later, text("id"), signed_integer("zOrder"), app_state()));
  rows.push_back(make_row("set_node_pinned", later, text("id"), boolean("pinned"), app_state()));
  rows.push_back(make_row("set_node_expand_pinned", later, text("id"), boolean("expandPinned"), app_state()));
  rows.push_back(make_row("set_node_show_thumbnail", later, text("id"), boolean("showThumbnail"), app_state()));
  rows.push_back(make_row("set_node_render_markdown", later, text("id"), boolean("renderMarkdown"), app_state()));

  // Node links and media.
  rows.push_back(make_row("add_node_link", later, TES_RECORD_ARG(AddLinkInput, "input"), app_state()));
  rows.push_back(make_row("delete_node_link", later, text("id"), app_state()));
  rows.push_back(make_row("add_node_media", later, TES_RECORD_ARG(AddMediaInput, "input"), app_state()));
  rows.push_back(make_row("update_node_media", later, text("id"), optional_text("label"), text("src"),
                          text("srcType"), app_state()));
  rows.push_back(make_row("update_node_media_show_on_card", later, text("id"), boolean("showOnCard"), app_state()));
  rows.push_back(make_row("update_node_media_sort_order", later, text("id"), signed_integer("sortOrder"),
                          app_state()));
  rows.push_back(make_row("delete_node_media", later, text("id"), app_state()));

  // Edges.
  rows.push_back(make_row("get_all_edges", later, app_state()));
  rows.push_back(make_row("create_edge", later, TES_RECORD_ARG(CreateEdgeInput, "input"), app_state()));
  rows.push_back(make_row("update_edge", later, TES_RECORD_ARG(UpdateEdgeInput, "input"), app_state()));
  rows.push_back(make_row("update_edge_waypoints", later, TES_RECORD_ARG(UpdateEdgeWaypointsInput, "input"),
                          app_state()));
  rows.push_back(make_row("reconnect_edge", later, text("id"), text("sourceId"), text("targetId"),
                          optional_text("sourceHandle"), optional_text("targetHandle"), app_state()));
  rows.push_back(make_row("restore_edge", later, TES_RECORD_ARG(TesEdge, "edge"), app_state()));
  rows.push_back(make_row("delete_edge", later, text("id"), app_state()));

  // Regions.
  rows.push_back(make_row("get_all_regions", later, app_state()));
  rows.push_back(make_row("create_region", later, TES_RECORD_ARG(CreateRegionInput, "input"), app_state()));
  rows.push_back(make_row("update_region", later, TES_RECORD_ARG(UpdateRegionInput, "input"), app_state()));
  rows.push_back(make_row("restore_region", later, TES_RECORD_ARG(TesRegion, "region"), app_state()));
  rows.push_back(make_row("delete_region", later, text("id"), app_state()));
  rows.push_back(make_row("set_region_z_order", later, text("id"), signed_integer("zOrder"), app_state()));
  rows.push_back(make_row("set_region_locked", later, text("id"), boolean("locked"), app_state()));
  rows.push_back(make_row("set_region_minimized", later, text("id"), boolean("minimized"), app_state()));
}

}  // namespace tes::dispatch
