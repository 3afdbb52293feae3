// The workspace rows of the command table: tabs and recent projects, presets, settings,
// graph files and local files, shared sessions and the interface's own services.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/data_folder.hpp"
#include "app/event_sink.hpp"
#include "app/frontend_log.hpp"
#include "app/session_slot.hpp"
#include "commands/files.hpp"
#include "commands/graph_export.hpp"
#include "commands/graph_import.hpp"
#include "commands/graph_open.hpp"
#include "commands/param_defs.hpp"
#include "commands/param_options.hpp"
#include "commands/presets.hpp"
#include "commands/recent.hpp"
#include "commands/settings.hpp"
#include "commands/settings_loader.hpp"
#include "commands/tabs.hpp"
#include "commands/trace.hpp"
#include "dispatch/command_handler.hpp"
#include "dispatch/command_row.hpp"
#include "dispatch/interface_bodies.hpp"
#include "guest_bridge/bridge_slot.hpp"
#include "guest_bridge/guest_bridge.hpp"
#include "net/lan_address.hpp"
#include "net/runtime.hpp"
#include "records/inputs/preset_inputs.hpp"
#include "session/host_session.hpp"
#include "util/result.hpp"

namespace tes::dispatch {
namespace {

// Looks up the data folder on each call; when that fails, TRY returns its error at once and no
// message is logged.
Status log_frontend_error_body(EventSink&, const std::string& message) {
  auto data = TRY(data_folder_path());
  return log_frontend_error(data, message);
}

// Answers through `answer` rather than a return value, so its row binds it with Background. The
// app state, bus and slot arrive as shared pointers and are moved on, which keeps them alive for
// the session code.
void start_hosting(std::shared_ptr<SharedAppState> app, std::shared_ptr<ChangeBus> bus,
                   std::shared_ptr<SessionSlot> slot, EventSink& events, std::string token, std::string role,
                   shell::CommandAnswer answer) {
  // The event sink goes along as a plain pointer, without ownership, so it must outlive whatever
  // still uses it after this call returns.
  session::start_host_session({std::move(app), std::move(bus), std::move(slot), &events}, std::move(token),
                              std::move(role), std::move(answer));
}

Status stop_hosting(const std::shared_ptr<SessionSlot>& slot) { return session::stop_host_session(*slot); }

// The bridge starts on a loop of the runtime and answers from there.
void start_bridge(BridgeSlot& bridge, std::string host, std::string fingerprint, shell::CommandAnswer answer) {
  // The strings and the callback are moved into the task because this function's parameters may be
  // gone before it runs. The slot is captured by reference, so it must outlive the task.
  net::run_on_loop(
      [&bridge, host = std::move(host), fingerprint = std::move(fingerprint), answer = std::move(answer)]() mutable {
        answer(answer_of(start_guest_bridge(bridge, host, fingerprint)));
      });
}

}  // namespace

// Appends its rows in the order written and leaves those already present alone; a second call on
// the same vector would add the same names again. A row gives the command name, the function, the
// request arguments by key and last the services the program supplies. The functions defined above
// take the services first instead: start_bridge has bridge, host, fingerprint where its row lists
// host, fingerprint, bridge_slot().
void add_workspace_rows(std::vector<CommandRow>& rows) {
  // Tabs and recent projects.
  rows.push_back(off_window(make_row("get_tabs", get_tabs, app_state())));
  // app_handle() fills an EventSink& parameter, as it does for start_hosting, so the function gets
  // a sink besides the app state.
  rows.push_back(make_row("create_tab", create_tab, text("name"), text("presetId"), app_state(), app_handle()));
  rows.push_back(make_row("switch_tab", switch_tab, text("id"), app_state(), app_handle()));
  rows.push_back(make_row("close_tab", close_tab, text("id"), boolean("deleteDb"), app_state(), app_handle()));
  // No app_handle() here: this function receives no event sink, unlike the create, switch, close
  // and rename commands.
  rows.push_back(make_row("set_tab_dirty", set_tab_dirty, text("id"), boolean("dirty"), app_state()));
  rows.push_back(off_window(make_row("recompute_active_tab_dirty", recompute_active_tab_dirty, app_state())));
  rows.push_back(make_row("rename_tab", rename_tab, text("id"), text("name"), app_state(), app_handle()));
  // The path is the only argument in these rows declared with optional_text, so the function has
  // to accept a missing path as a valid case.
  rows.push_back(
      make_row("set_tab_save_path", set_tab_save_path, text("id"), optional_text("path"), app_state(), app_handle()));
  rows.push_back(make_row("open_path_as_tab", open_path_as_tab, text("path"), app_state(), app_handle()));
  rows.push_back(make_row("get_recent_projects", get_recent_projects, app_state()));
  rows.push_back(make_row("record_recent_project", record_recent_project, text("name"), text("path"), app_state()));
  rows.push_back(make_row("remove_recent_project", remove_recent_project, text("path"), app_state()));

  // Presets, parameter definitions and options.
  rows.push_back(make_row("get_graph_settings", get_graph_settings, app_state()));
  rows.push_back(make_row("set_active_preset", set_active_preset, text("id"), app_state()));
  // The whole input travels as one object under the key `input`, read as the named record type. A
  // new field therefore belongs in that record and needs no change to this row.
  rows.push_back(make_row("create_preset", create_preset, record<CreatePresetInput>("input"), app_state()));
  rows.push_back(make_row("duplicate_preset", duplicate_preset, record<DuplicatePresetInput>("input"), app_state()));
  rows.push_back(make_row("rename_preset", rename_preset, record<RenamePresetInput>("input"), app_state()));
  rows.push_back(make_row("delete_preset", delete_preset, text("id"), app_state()));
  rows.push_back(
      make_row("create_node_param_def", create_node_param_def, record<CreateNodeParamDefInput>("input"), app_state()));
  rows.push_back(
      make_row("update_node_param_def", update_node_param_def, record<UpdateNodeParamDefInput>("input"), app_state()));
  rows.push_back(make_row("delete_node_param_def", delete_node_param_def, text("id"), app_state()));
  rows.push_back(make_row("set_drives_color", set_drives_color, text("id"), app_state()));
  // The option commands without `edge` in their name use the Node record types; the edge commands
  // further down have records of their own.
  rows.push_back(
      make_row("create_param_option", create_param_option, record<CreateNodeParamOptionInput>("input"), app_state()));
  rows.push_back(
      make_row("update_param_option", update_param_option, record<UpdateNodeParamOptionInput>("input"), app_state()));
  rows.push_back(make_row("delete_param_option", delete_param_option, text("id"), app_state()));
  rows.push_back(
      make_row("create_edge_param_def", create_edge_param_def, record<CreateEdgeParamDefInput>("input"), app_state()));
  rows.push_back(
      make_row("update_edge_param_def", update_edge_param_def, record<UpdateEdgeParamDefInput>("input"), app_state()));
  rows.push_back(make_row("delete_edge_param_def", delete_edge_param_def, text("id"), app_state()));
  rows.push_back(make_row("set_edge_drive", set_edge_drive, text("id"), text("drive"), app_state()));
  rows.push_back(make_row("create_edge_param_option", create_edge_param_option,
                          record<CreateEdgeParamOptionInput>("input"), app_state()));
  rows.push_back(make_row("update_edge_param_option", update_edge_param_option,
                          record<UpdateEdgeParamOptionInput>("input"), app_state()));
  rows.push_back(make_row("delete_edge_param_option", delete_edge_param_option, text("id"), app_state()));

  // Settings, display name and address.
  rows.push_back(make_row("get_app_setting", get_app_setting, text("key"), app_state()));
  // The value is text whatever the key, so a number or a flag has to be passed in text form.
  rows.push_back(make_row("set_app_setting", set_app_setting, text("key"), text("value"), app_state()));
  rows.push_back(make_row("get_display_name", get_display_name, app_state()));
  rows.push_back(make_row("set_display_name", set_display_name, text("name"), app_state()));
  rows.push_back(make_row("get_lan_address", get_lan_address));

  // Graph, trace and local files.
  rows.push_back(make_row("trace", trace, text("seedId"), text("direction"), app_state()));
  rows.push_back(make_row("new_graph", new_graph, app_state()));
  rows.push_back(make_row("save_graph_to_path", save_graph_to_path, text("path"), app_state()));
  // Neither this row nor the four file rows after it bind app_state(): they work from the
  // request's arguments alone.
  rows.push_back(make_row("write_text_file", write_text_file, text("path"), text("content")));
  rows.push_back(make_row("write_binary_file", write_binary_file, text("path"), byte_list("bytes")));
  rows.push_back(make_row("read_local_file", read_local_file, text("path")));
  rows.push_back(make_row("read_text_file_head", read_text_file_head, text("path"), unsigned_integer("maxBytes")));
  rows.push_back(make_row("extract_office_thumbnail", extract_office_thumbnail, text("path")));

  // Shared sessions: `start_host_session` and `start_guest_bridge` run as background tasks.
  rows.push_back(make_row("start_host_session", Background{start_hosting}, text("token"), text("role"),
                          shared_app_state("pm"), shared_change_bus(), session_slot(), app_handle()));
  // Stopping is an ordinary row: the function returns its Status directly and needs no callback.
  rows.push_back(make_row("stop_host_session", stop_hosting, session_slot()));
  // Background wraps a function that returns nothing and takes a CommandAnswer as its last
  // parameter; the row lists no argument for that callback.
  rows.push_back(
      make_row("start_guest_bridge", Background{start_bridge}, text("host"), text("fingerprint"), bridge_slot()));
  rows.push_back(make_row("stop_guest_bridge", stop_guest_bridge, bridge_slot()));

  // The interface's services.
  rows.push_back(make_row("get_build_info", get_build_info));
  // The function takes the bus by reference for the length of the call, whereas start_hosting
  // needs the shared pointer from shared_change_bus().
  rows.push_back(make_row("publish_change", publish_change, change_bus()));
  rows.push_back(make_row("log_frontend_error", log_frontend_error_body, text("message"), app_handle()));
}

}  // namespace tes::dispatch
