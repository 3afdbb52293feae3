// The workspace rows of the command table: tabs and recent projects, presets, settings,
// graph files and local files, shared sessions and the interface's own services.
#include <span>

#include "app/data_folder.hpp"
#include "app/frontend_log.hpp"
#include "commands/files.hpp"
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

Status log_frontend_error_body(const std::string& message, EventSink*) {
  auto data = TRY(data_folder_path());
  return log_frontend_error(data, message);
}

}  // namespace

void add_workspace_rows(std::vector<CommandRow>& rows) {
  const NotAvailable later;
  const NotAvailable sharing{kSharingNotAvailable};

  // Tabs and recent projects.
  rows.push_back(make_row("get_tabs", [](SharedAppState& s) { return get_tabs(s); }, app_state()));
  rows.push_back(make_row("create_tab", later, text("name"), text("presetId"), app_state(), app_handle()));
  rows.push_back(make_row("switch_tab", later, text("id"), app_state(), app_handle()));
  rows.push_back(make_row("close_tab", later, text("id"), boolean("deleteDb"), app_state(), app_handle()));
  rows.push_back(make_row("set_tab_dirty", later, text("id"), boolean("dirty"), app_state()));
  rows.push_back(make_row("recompute_active_tab_dirty", [](SharedAppState& s) { return get_tabs(s); }, app_state()));
  rows.push_back(make_row("rename_tab", later, text("id"), text("name"), app_state(), app_handle()));
  rows.push_back(make_row("set_tab_save_path", later, text("id"), optional_text("path"), app_state(), app_handle()));
  rows.push_back(make_row("open_path_as_tab", later, text("path"), app_state(), app_handle()));
  rows.push_back(make_row("get_recent_projects", later, app_state()));
  rows.push_back(make_row("record_recent_project", later, text("name"), text("path"), app_state()));
  rows.push_back(make_row("remove_recent_project", later, text("path"), app_state()));

  // Presets, parameter definitions and options.
  rows.push_back(make_row("get_graph_settings", later, app_state()));
  rows.push_back(make_row("set_active_preset", later, text("id"), app_state()));
  rows.push_back(make_row("create_preset", later, TES_RECORD_ARG(CreatePresetInput, "input"), app_state()));
  rows.push_back(make_row("duplicate_preset", later, TES_RECORD_ARG(DuplicatePresetInput, "input"), app_state()));
  rows.push_back(make_row("rename_preset", later, TES_RECORD_ARG(RenamePresetInput, "input"), app_state()));
  rows.push_back(make_row("delete_preset", later, text("id"), app_state()));
  rows.push_back(make_row("create_node_param_def", later, TES_RECORD_ARG(CreateNodeParamDefInput, "input"),
                          app_state()));
  rows.push_back(make_row("update_node_param_def", later, TES_RECORD_ARG(UpdateNodeParamDefInput, "input"),
                          app_state()));
  rows.push_back(make_row("delete_node_param_def", later, text("id"), app_state()));
  rows.push_back(make_row("set_drives_color", later, text("id"), app_state()));
  rows.push_back(make_row("create_param_option", later, TES_RECORD_ARG(CreateNodeParamOptionInput, "input"),
                          app_state()));
  rows.push_back(make_row("update_param_option", later, TES_RECORD_ARG(UpdateNodeParamOptionInput, "input"),
                          app_state()));
  rows.push_back(make_row("delete_param_option", later, text("id"), app_state()));
  rows.push_back(make_row("create_edge_param_def", later, TES_RECORD_ARG(CreateEdgeParamDefInput, "input"),
                          app_state()));
  rows.push_back(make_row("update_edge_param_def", later, TES_RECORD_ARG(UpdateEdgeParamDefInput, "input"),
                          app_state()));
  rows.push_back(make_row("delete_edge_param_def", later, text("id"), app_state()));
  rows.push_back(make_row("set_edge_drive", later, text("id"), text("drive"), app_state()));
  rows.push_back(make_row("create_edge_param_option", later, TES_RECORD_ARG(CreateEdgeParamOptionInput, "input"),
                          app_state()));
  rows.push_back(make_row("update_edge_param_option", later, TES_RECORD_ARG(UpdateEdgeParamOptionInput, "input"),
                          app_state()));
  rows.push_back(make_row("delete_edge_param_option", later, text("id"), app_state()));

  // Settings, display name and address.
  rows.push_back(make_row("get_app_setting", later, text("key"), app_state()));
  rows.push_back(make_row("set_app_setting", later, text("key"), text("value"), app_state()));
  rows.push_back(make_row("get_display_name", later, app_state()));
  rows.push_back(make_row("set_display_name", later, text("name"), app_state()));
  rows.push_back(make_row("get_lan_address", later));

  // Graph, trace and local files.
  rows.push_back(make_row("trace", later, text("seedId"), text("direction"), app_state()));
  rows.push_back(make_row("new_graph", later, app_state()));
  rows.push_back(make_row("save_graph_to_path", later, text("path"), app_state()));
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
