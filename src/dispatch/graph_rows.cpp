// The graph rows of the command table: nodes, node links and media, edges, regions.
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/edges.hpp"
#include "commands/graph_changes.hpp"
#include "commands/item_batches.hpp"
#include "commands/node_attachments.hpp"
#include "commands/node_display.hpp"
#include "commands/nodes.hpp"
#include "commands/regions.hpp"
#include "dispatch/command_handler.hpp"
#include "dispatch/command_row.hpp"
#include "dispatch/dispatch.hpp"
#include "net/runtime.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "records/inputs/item_inputs.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/inputs/region_inputs.hpp"
#include "records/node.hpp"
#include "records/region.hpp"
#include "util/result.hpp"

namespace tes::dispatch {

namespace {

// A whole list is read and written out on a blocking thread, which answers: the window's
// thread stays free for the page meanwhile, and the three getters of a reload run side by side.
template <class Get>
auto read_in_background(Get get) {
  // The Background wrapper makes make_row fill `start` instead of `handle`. The state is therefore
  // looked up on the calling thread, and a missing one is answered there before any task is
  // queued. The body takes a shared handle, not a reference, because the task can still be running
  // after the dispatcher has returned.
  return Background{[get](std::shared_ptr<SharedAppState> state, shell::CommandAnswer answer) {
    net::run_blocking([get, state = std::move(state), answer = std::move(answer)]() mutable {
      Result<std::string> result;
      // The try in the dispatcher has already been left when this task runs, so exceptions must be
      // caught here or the call would go unanswered. Writing the JSON lies inside it as well,
      // since answer_of turns the list into text in the same step.
      try {
        result = answer_of(get(*state));
      } catch (...) {
        result = fail(hard_failure_text(std::current_exception()));
      }
      // Reached after success and failure alike, which gives one answer per call.
      answer(std::move(result));
    });
  }};
}

}  // namespace

void add_graph_rows(std::vector<CommandRow>& rows) {
  // Nodes.
  rows.push_back(make_row("get_all_nodes", read_in_background(get_all_nodes), shared_app_state("state")));
  // The row lists the input before the state, but the body is called as create_node(state, input):
  // call_order puts parameter 1, the state, ahead of parameter 0. Reading still goes left to
  // right, so a bad input is reported before a missing state.
  rows.push_back(make_row("create_node", create_node, record<CreateNodeInput>("input"), app_state()));
  rows.push_back(make_row("update_node", update_node, record<UpdateNodeInput>("input"), app_state()));
  rows.push_back(make_row("delete_node", delete_node, text("id"), app_state()));
  // Takes a full TesNode under the key "node", where create_node and update_node take their own
  // input records under "input".
  rows.push_back(make_row("restore_node", restore_node, record<TesNode>("node"), app_state()));
  // The lists of many nodes are read and written off the window's thread.
  rows.push_back(off_window(
      make_row("update_node_positions", update_node_positions,
               Arg<std::vector<NodePosition>, ParamKind::PositionList>{"positions", "NodePosition"}, app_state())));
  // off_window just sets a flag on the finished row; the handler is the same kind as for the rows
  // around it. The dispatcher sees the flag and does the parsing, the body and the answer in one
  // blocking task.
  rows.push_back(
      off_window(make_row("move_and_raise_nodes", move_and_raise_nodes, record<NodeMovesInput>("moves"), app_state())));
  // The four parameters are passed in the order 3, 0, 1, 2: state, id, width, height. An absent
  // width and a null one both arrive as no value, so the body cannot tell them apart.
  rows.push_back(make_row("set_node_size", set_node_size, text("id"), optional_float("width"), optional_float("height"),
                          app_state()));
  // The key text is what is looked up in the payload and quoted in error texts, so it must stay
  // spelled as the page sends it, here "zOrder". The value is read as a signed 64-bit integer, so
  // negative orders can be passed.
  rows.push_back(make_row("set_node_z_order", set_node_z_order, text("id"), signed_integer("zOrder"), app_state()));
  rows.push_back(make_row("set_node_pinned", set_node_pinned, text("id"), boolean("pinned"), app_state()));
  // The flag is required: leaving out "expandPinned" fails the call before the body runs and does
  // not count as false. The other boolean rows behave the same way.
  rows.push_back(
      make_row("set_node_expand_pinned", set_node_expand_pinned, text("id"), boolean("expandPinned"), app_state()));
  rows.push_back(
      make_row("set_node_show_thumbnail", set_node_show_thumbnail, text("id"), boolean("showThumbnail"), app_state()));
  rows.push_back(make_row("set_node_render_markdown", set_node_render_markdown, text("id"), boolean("renderMarkdown"),
                          app_state()));

  // Node links and media.
  rows.push_back(make_row("add_node_link", add_node_link, record<AddLinkInput>("input"), app_state()));
  rows.push_back(make_row("delete_node_link", delete_node_link, text("id"), app_state()));
  rows.push_back(make_row("add_node_media", add_node_media, record<AddMediaInput>("input"), app_state()));
  // The body receives state, id, label, src, srcType. The label may be left out, the other texts
  // may not. Since src and srcType are both plain strings, exchanging them here would still
  // compile and pass each value in the other's place.
  rows.push_back(make_row("update_node_media", update_node_media, text("id"), optional_text("label"), text("src"),
                          text("srcType"), app_state()));
  rows.push_back(make_row("update_node_media_show_on_card", update_node_media_show_on_card, text("id"),
                          boolean("showOnCard"), app_state()));
  rows.push_back(make_row("update_node_media_sort_order", update_node_media_sort_order, text("id"),
                          signed_integer("sortOrder"), app_state()));
  rows.push_back(make_row("delete_node_media", delete_node_media, text("id"), app_state()));

  // Edges.
  rows.push_back(make_row("get_all_edges", read_in_background(get_all_edges), shared_app_state("state")));
  // Runs on the calling thread and answers before the dispatcher returns, unlike get_all_edges
  // above.
  rows.push_back(make_row("create_edge", create_edge, record<CreateEdgeInput>("input"), app_state()));
  rows.push_back(make_row("update_edge", update_edge, record<UpdateEdgeInput>("input"), app_state()));
  rows.push_back(
      make_row("update_edge_waypoints", update_edge_waypoints, record<UpdateEdgeWaypointsInput>("input"), app_state()));
  // Called with state, id, sourceId, targetId, sourceHandle, targetHandle. Both ends are required
  // texts and both handles are optional texts, so the compiler does not notice a source exchanged
  // with a target; keep this order in step with the body's parameters.
  rows.push_back(make_row("reconnect_edge", reconnect_edge, text("id"), text("sourceId"), text("targetId"),
                          optional_text("sourceHandle"), optional_text("targetHandle"), app_state()));
  rows.push_back(make_row("restore_edge", restore_edge, record<TesEdge>("edge"), app_state()));
  rows.push_back(make_row("delete_edge", delete_edge, text("id"), app_state()));

  // Many nodes and edges at once.
  rows.push_back(off_window(make_row("delete_items", delete_items, record<ItemIds>("items"), app_state())));
  // The batch comes after the items here and may be absent, whereas stage_restore_items takes a
  // required batch before its items. The bodies get their arguments in these same orders, after
  // the state.
  rows.push_back(off_window(
      make_row("restore_items", restore_items, record<ItemRecords>("items"), optional_text("batch"), app_state())));
  // Like restore_items, this runs as a separate blocking task, and the dispatcher sets no order
  // between such tasks. A caller that needs the staging done before its next call has to wait for
  // this answer first.
  rows.push_back(off_window(
      make_row("stage_restore_items", stage_restore_items, text("batch"), record<ItemRecords>("items"), app_state())));

  // Regions.
  rows.push_back(make_row("get_all_regions", read_in_background(get_all_regions), shared_app_state("state")));
  // On the window's thread, at once: a mark asked for before the lists are read precedes their reads.
  rows.push_back(make_row("get_graph_changes", get_graph_changes, optional_text("since"), app_state()));
  // From here on the region rows take a reference to the state, which is enough because their
  // bodies finish before the dispatcher returns.
  rows.push_back(make_row("create_region", create_region, record<CreateRegionInput>("input"), app_state()));
  rows.push_back(make_row("update_region", update_region, record<UpdateRegionInput>("input"), app_state()));
  rows.push_back(make_row("restore_region", restore_region, record<TesRegion>("region"), app_state()));
  rows.push_back(make_row("delete_region", delete_region, text("id"), app_state()));
  rows.push_back(make_row("set_region_z_order", set_region_z_order, text("id"), signed_integer("zOrder"), app_state()));
  rows.push_back(make_row("set_region_locked", set_region_locked, text("id"), boolean("locked"), app_state()));
  rows.push_back(make_row("set_region_minimized", set_region_minimized, text("id"), boolean("minimized"), app_state()));
}

}  // namespace tes::dispatch
