// The graph rows of the command table: nodes, node links and media, edges, regions.
#include "commands/edges.hpp"
#include "commands/node_attachments.hpp"
#include "commands/node_display.hpp"
#include "commands/nodes.hpp"
#include "commands/regions.hpp"
#include "dispatch/command_row.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/inputs/region_inputs.hpp"
#include "records/node.hpp"
#include "records/region.hpp"

namespace tes::dispatch {

#define TES_RECORD_ARG(Type, key) record<Type>(key, #Type)

void add_graph_rows(std::vector<CommandRow>& rows) {
  // Nodes.
  rows.push_back(make_row("get_all_nodes", [](SharedAppState& s) { return get_all_nodes(s); }, app_state()));
  rows.push_back(make_row("create_node", [](const CreateNodeInput& in, SharedAppState& s) { return create_node(s, in); }, TES_RECORD_ARG(CreateNodeInput, "input"), app_state()));
  rows.push_back(make_row("update_node", [](const UpdateNodeInput& in, SharedAppState& s) { return update_node(s, in); }, TES_RECORD_ARG(UpdateNodeInput, "input"), app_state()));
  rows.push_back(make_row("delete_node", [](const std::string& id, SharedAppState& s) { return delete_node(s, id); }, text("id"), app_state()));
  rows.push_back(make_row("restore_node", [](const TesNode& node, SharedAppState& s) { return restore_node(s, node); }, TES_RECORD_ARG(TesNode, "node"), app_state()));
  rows.push_back(make_row("update_node_positions", [](const std::vector<NodePosition>& p, SharedAppState& s) { return update_node_positions(s, p); },
                          Arg<std::vector<NodePosition>, ParamKind::PositionList>{"positions", "NodePosition"},
                          app_state()));
  rows.push_back(make_row("set_node_size", [](const std::string& id, std::optional<double> w, std::optional<double> h, SharedAppState& s) { return set_node_size(s, id, w, h); }, text("id"), optional_float("width"), optional_float("height"),
                          app_state()));
  rows.push_back(make_row("set_node_z_order", [](const std::string& id, std::int64_t z, SharedAppState& s) { return set_node_z_order(s, id, z); }, text("id"), signed_integer("zOrder"), app_state()));
  rows.push_back(make_row("set_node_pinned", [](const std::string& id, bool v, SharedAppState& s) { return set_node_pinned(s, id, v); }, text("id"), boolean("pinned"), app_state()));
  rows.push_back(make_row("set_node_expand_pinned", [](const std::string& id, bool v, SharedAppState& s) { return set_node_expand_pinned(s, id, v); }, text("id"), boolean("expandPinned"), app_state()));
  rows.push_back(make_row("set_node_show_thumbnail", [](const std::string& id, bool v, SharedAppState& s) { return set_node_show_thumbnail(s, id, v); }, text("id"), boolean("showThumbnail"), app_state()));
  rows.push_back(make_row("set_node_render_markdown", [](const std::string& id, bool v, SharedAppState& s) { return set_node_render_markdown(s, id, v); }, text("id"), boolean("renderMarkdown"), app_state()));

  // Node links and media.
  rows.push_back(make_row("add_node_link", [](const AddLinkInput& in, SharedAppState& s) { return add_node_link(s, in); }, TES_RECORD_ARG(AddLinkInput, "input"), app_state()));
  rows.push_back(make_row("delete_node_link", [](const std::string& id, SharedAppState& s) { return delete_node_link(s, id); }, text("id"), app_state()));
  rows.push_back(make_row("add_node_media", [](const AddMediaInput& in, SharedAppState& s) { return add_node_media(s, in); }, TES_RECORD_ARG(AddMediaInput, "input"), app_state()));
  rows.push_back(make_row("update_node_media", [](const std::string& id, const std::optional<std::string>& label, const std::string& src, const std::string& type, SharedAppState& s) { return update_node_media(s, id, label, src, type); }, text("id"), optional_text("label"), text("src"),
                          text("srcType"), app_state()));
  rows.push_back(make_row("update_node_media_show_on_card", [](const std::string& id, bool v, SharedAppState& s) { return update_node_media_show_on_card(s, id, v); }, text("id"), boolean("showOnCard"), app_state()));
  rows.push_back(make_row("update_node_media_sort_order", [](const std::string& id, std::int64_t v, SharedAppState& s) { return update_node_media_sort_order(s, id, v); }, text("id"), signed_integer("sortOrder"),
                          app_state()));
  rows.push_back(make_row("delete_node_media", [](const std::string& id, SharedAppState& s) { return delete_node_media(s, id); }, text("id"), app_state()));

  // Edges.
  rows.push_back(make_row("get_all_edges", [](SharedAppState& s) { return get_all_edges(s); }, app_state()));
  rows.push_back(make_row("create_edge", [](const CreateEdgeInput& in, SharedAppState& s) { return create_edge(s, in); }, TES_RECORD_ARG(CreateEdgeInput, "input"), app_state()));
  rows.push_back(make_row("update_edge", [](const UpdateEdgeInput& in, SharedAppState& s) { return update_edge(s, in); }, TES_RECORD_ARG(UpdateEdgeInput, "input"), app_state()));
  rows.push_back(make_row("update_edge_waypoints", [](const UpdateEdgeWaypointsInput& in, SharedAppState& s) { return update_edge_waypoints(s, in); }, TES_RECORD_ARG(UpdateEdgeWaypointsInput, "input"),
                          app_state()));
  rows.push_back(make_row("reconnect_edge", [](const std::string& id, const std::string& source, const std::string& target, const std::optional<std::string>& source_handle, const std::optional<std::string>& target_handle, SharedAppState& s) { return reconnect_edge(s, id, source, target, source_handle, target_handle); }, text("id"), text("sourceId"), text("targetId"),
                          optional_text("sourceHandle"), optional_text("targetHandle"), app_state()));
  rows.push_back(make_row("restore_edge", [](const TesEdge& edge, SharedAppState& s) { return restore_edge(s, edge); }, TES_RECORD_ARG(TesEdge, "edge"), app_state()));
  rows.push_back(make_row("delete_edge", [](const std::string& id, SharedAppState& s) { return delete_edge(s, id); }, text("id"), app_state()));

  // Regions.
  rows.push_back(make_row("get_all_regions", [](SharedAppState& s) { return get_all_regions(s); }, app_state()));
  rows.push_back(make_row("create_region", [](const CreateRegionInput& in, SharedAppState& s) { return create_region(s, in); }, TES_RECORD_ARG(CreateRegionInput, "input"), app_state()));
  rows.push_back(make_row("update_region", [](const UpdateRegionInput& in, SharedAppState& s) { return update_region(s, in); }, TES_RECORD_ARG(UpdateRegionInput, "input"), app_state()));
  rows.push_back(make_row("restore_region", [](const TesRegion& region, SharedAppState& s) { return restore_region(s, region); }, TES_RECORD_ARG(TesRegion, "region"), app_state()));
  rows.push_back(make_row("delete_region", [](const std::string& id, SharedAppState& s) { return delete_region(s, id); }, text("id"), app_state()));
  rows.push_back(make_row("set_region_z_order", [](const std::string& id, std::int64_t z, SharedAppState& s) { return set_region_z_order(s, id, z); }, text("id"), signed_integer("zOrder"), app_state()));
  rows.push_back(make_row("set_region_locked", [](const std::string& id, bool v, SharedAppState& s) { return set_region_locked(s, id, v); }, text("id"), boolean("locked"), app_state()));
  rows.push_back(make_row("set_region_minimized", [](const std::string& id, bool v, SharedAppState& s) { return set_region_minimized(s, id, v); }, text("id"), boolean("minimized"), app_state()));
}

}  // namespace tes::dispatch
