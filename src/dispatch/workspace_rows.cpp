// The workspace rows of the command table: tabs and recent projects, presets, settings,
// graph files and local files, shared sessions and the interface's own services.
#include <span>

#include "app/data_folder.hpp"
#include "app/frontend_log.hpp"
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
#include "net/lan_address.hpp"
#include "dispatch/command_row.hpp"
#include "dispatch/interface_bodies.hpp"
#include "records/inputs/preset_inputs.hpp"

namespace tes::dispatch {
namespace {

#define TES_RECORD_ARG(Type, key) record<Type>(key, #Type)

// `write_text_file` and `write_binary_file`: the text is written as its UTF-8 bytes.
Status write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  return write_binary_file(path, bytes);
}

Status log_frontend_error_body(const std::string& message, EventSink&) {
  auto data = TRY(data_folder_path());
  return log_frontend_error(data, message);
}

}  // namespace

void add_workspace_rows(std::vector<CommandRow>& rows) {
  const NotAvailable sharing{kSharingNotAvailable};

  // Tabs and recent projects.
  rows.push_back(make_row("get_tabs", [](SharedAppState& s) { return get_tabs(s); }, app_state()));
  rows.push_back(make_row("create_tab", [](const std::string& name, const std::string& preset, SharedAppState& s, EventSink& app) { return create_tab(s, app, name, preset); }, text("name"), text("presetId"), app_state(), app_handle()));
  rows.push_back(make_row("switch_tab", [](const std::string& id, SharedAppState& s, EventSink& app) { return switch_tab(s, app, id); }, text("id"), app_state(), app_handle()));
  rows.push_back(make_row("close_tab", [](const std::string& id, bool del, SharedAppState& s, EventSink& app) { return close_tab(s, app, id, del); }, text("id"), boolean("deleteDb"), app_state(), app_handle()));
  rows.push_back(make_row("set_tab_dirty", [](const std::string& id, bool dirty, SharedAppState& s) { return set_tab_dirty(s, id, dirty); }, text("id"), boolean("dirty"), app_state()));
  rows.push_back(make_row("recompute_active_tab_dirty", [](SharedAppState& s) { return get_tabs(s); }, app_state()));
  rows.push_back(make_row("rename_tab", [](const std::string& id, const std::string& name, SharedAppState& s, EventSink& app) { return rename_tab(s, app, id, name); }, text("id"), text("name"), app_state(), app_handle()));
  rows.push_back(make_row("set_tab_save_path", [](const std::string& id, const std::optional<std::string>& path, SharedAppState& s, EventSink& app) { return set_tab_save_path(s, app, id, path); }, text("id"), optional_text("path"), app_state(), app_handle()));
  rows.push_back(make_row("open_path_as_tab", [](const std::string& path, SharedAppState& s, EventSink& app) { return open_path_as_tab(s, app, path); }, text("path"), app_state(), app_handle()));
  rows.push_back(make_row("get_recent_projects", [](SharedAppState& s) { return get_recent_projects(s); }, app_state()));
  rows.push_back(make_row("record_recent_project", [](const std::string& name, const std::string& path, SharedAppState& s) { return record_recent_project(s, name, path); }, text("name"), text("path"), app_state()));
  rows.push_back(make_row("remove_recent_project", [](const std::string& path, SharedAppState& s) { return remove_recent_project(s, path); }, text("path"), app_state()));

  // Presets, parameter definitions and options.
  rows.push_back(make_row("get_graph_settings", [](SharedAppState& s) { return get_graph_settings(s); }, app_state()));
  rows.push_back(make_row("set_active_preset", [](const std::string& id, SharedAppState& s) { return set_active_preset(s, id); }, text("id"), app_state()));
  rows.push_back(make_row("create_preset", [](const CreatePresetInput& in, SharedAppState& s) { return create_preset(s, in); }, TES_RECORD_ARG(CreatePresetInput, "input"), app_state()));
  rows.push_back(make_row("duplicate_preset", [](const DuplicatePresetInput& in, SharedAppState& s) { return duplicate_preset(s, in); }, TES_RECORD_ARG(DuplicatePresetInput, "input"), app_state()));
  rows.push_back(make_row("rename_preset", [](const RenamePresetInput& in, SharedAppState& s) { return rename_preset(s, in); }, TES_RECORD_ARG(RenamePresetInput, "input"), app_state()));
  rows.push_back(make_row("delete_preset", [](const std::string& id, SharedAppState& s) { return delete_preset(s, id); }, text("id"), app_state()));
  rows.push_back(make_row("create_node_param_def", [](const CreateNodeParamDefInput& in, SharedAppState& s) { return create_node_param_def(s, in); }, TES_RECORD_ARG(CreateNodeParamDefInput, "input"),
                          app_state()));
  rows.push_back(make_row("update_node_param_def", [](const UpdateNodeParamDefInput& in, SharedAppState& s) { return update_node_param_def(s, in); }, TES_RECORD_ARG(UpdateNodeParamDefInput, "input"),
                          app_state()));
  rows.push_back(make_row("delete_node_param_def", [](const std::string& id, SharedAppState& s) { return delete_node_param_def(s, id); }, text("id"), app_state()));
  rows.push_back(make_row("set_drives_color", [](const std::string& id, SharedAppState& s) { return set_drives_color(s, id); }, text("id"), app_state()));
  rows.push_back(make_row("create_param_option", [](const CreateNodeParamOptionInput& in, SharedAppState& s) { return create_param_option(s, in); }, TES_RECORD_ARG(CreateNodeParamOptionInput, "input"),
                          app_state()));
  rows.push_back(make_row("update_param_option", [](const UpdateNodeParamOptionInput& in, SharedAppState& s) { return update_param_option(s, in); }, TES_RECORD_ARG(UpdateNodeParamOptionInput, "input"),
                          app_state()));
  rows.push_back(make_row("delete_param_option", [](const std::string& id, SharedAppState& s) { return delete_param_option(s, id); }, text("id"), app_state()));
  rows.push_back(make_row("create_edge_param_def", [](const CreateEdgeParamDefInput& in, SharedAppState& s) { return create_edge_param_def(s, in); }, TES_RECORD_ARG(CreateEdgeParamDefInput, "input"),
                          app_state()));
  rows.push_back(make_row("update_edge_param_def", [](const UpdateEdgeParamDefInput& in, SharedAppState& s) { return update_edge_param_def(s, in); }, TES_RECORD_ARG(UpdateEdgeParamDefInput, "input"),
                          app_state()));
  rows.push_back(make_row("delete_edge_param_def", [](const std::string& id, SharedAppState& s) { return delete_edge_param_def(s, id); }, text("id"), app_state()));
  rows.push_back(make_row("set_edge_drive", [](const std::string& id, const std::string& drive, SharedAppState& s) { return set_edge_drive(s, id, drive); }, text("id"), text("drive"), app_state()));
  rows.push_back(make_row("create_edge_param_option", [](const CreateEdgeParamOptionInput& in, SharedAppState& s) { return create_edge_param_option(s, in); }, TES_RECORD_ARG(CreateEdgeParamOptionInput, "input"),
                          app_state()));
  rows.push_back(make_row("update_edge_param_option", [](const UpdateEdgeParamOptionInput& in, SharedAppState& s) { return update_edge_param_option(s, in); }, TES_RECORD_ARG(UpdateEdgeParamOptionInput, "input"),
                          app_state()));
  rows.push_back(make_row("delete_edge_param_option", [](const std::string& id, SharedAppState& s) { return delete_edge_param_option(s, id); }, text("id"), app_state()));

  // Settings, display name and address.
  rows.push_back(make_row("get_app_setting", [](const std::string& key, SharedAppState& s) { return get_app_setting(s, key); }, text("key"), app_state()));
  rows.push_back(make_row("set_app_setting", [](const std::string& key, const std::string& value, SharedAppState& s) { return set_app_setting(s, key, value); }, text("key"), text("value"), app_state()));
  rows.push_back(make_row("get_display_name", [](SharedAppState& s) { return get_display_name(s); }, app_state()));
  rows.push_back(make_row("set_display_name", [](const std::string& name, SharedAppState& s) { return set_display_name(s, name); }, text("name"), app_state()));
  rows.push_back(make_row("get_lan_address", [] { return get_lan_address(); }));

  // Graph, trace and local files.
  rows.push_back(make_row("trace", [](const std::string& seed, const std::string& direction, SharedAppState& s) { return trace(s, seed, direction); }, text("seedId"), text("direction"), app_state()));
  rows.push_back(make_row("new_graph", [](SharedAppState& s) { return new_graph(s); }, app_state()));
  rows.push_back(make_row("save_graph_to_path", [](const std::string& path, SharedAppState& s) { return save_graph_to_path(s, path); }, text("path"), app_state()));
  rows.push_back(make_row(
      "write_text_file",
      [](const std::string& path, const std::string& content) {
        return write_file_bytes(
            path, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
      },
      text("path"), text("content")));
  rows.push_back(make_row(
      "write_binary_file",
      [](const std::string& path, const std::vector<std::uint8_t>& bytes) { return write_file_bytes(path, bytes); },
      text("path"), byte_list("bytes")));
  rows.push_back(make_row("read_local_file", [](const std::string& path) { return read_local_file(path); },
                          text("path")));
  rows.push_back(make_row(
      "read_text_file_head",
      [](const std::string& path, std::uint64_t max_bytes) { return read_text_file_head(path, max_bytes); },
      text("path"), unsigned_integer("maxBytes")));
  rows.push_back(make_row("extract_office_thumbnail",
                          [](const std::string& path) { return extract_office_thumbnail(path); }, text("path")));

  // Shared sessions: `start_host_session` and `start_guest_bridge` run as background tasks
  // once their bodies exist.
  rows.push_back(make_row("start_host_session", sharing, text("token"), text("role"), app_state("pm"), change_bus(),
                          app_handle()));
  rows.push_back(make_row("stop_host_session", sharing));
  rows.push_back(make_row("start_guest_bridge", sharing, text("host"), text("fingerprint")));
  rows.push_back(make_row("stop_guest_bridge", sharing));

  // The interface's services.
  rows.push_back(make_row("get_build_info", [] { return get_build_info(); }));
  rows.push_back(make_row("publish_change", [](ChangeBus& bus) { return publish_change(bus), Status{}; },
                          change_bus()));
  rows.push_back(make_row("log_frontend_error", log_frontend_error_body, text("message"), app_handle()));
}

}  // namespace tes::dispatch
