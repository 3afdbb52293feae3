/*
 * Adds, edits and deletes the parameter definitions of a preset and moves the drive flags between
 * them. Each command passes a lambda to change_graph_settings, which supplies the connection and
 * answers the settings; a failing TRY leaves the lambda at once, so the statements after it do not
 * run. The drive flags are a rule across rows: code that sets one first runs the clearing
 * statement for the whole preset. Updates leave the flags alone, since their statements do not
 * name them.
 */
#include "commands/param_defs.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_state.hpp"
#include "commands/settings_loader.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/graph_settings.hpp"
#include "records/inputs/preset_inputs.hpp"
#include "records/preset.hpp"
#include "util/random.hpp"
#include "util/result.hpp"

namespace tes {

namespace {

// One visual channel of edges: its name and the statements that clear it on a preset and
// set it on one definition.
struct EdgeChannel {
  std::string_view name;
  // Binds the preset id as ?1, unlike set_sql, where ?1 is the definition id.
  std::string_view clear_sql;
  std::string_view set_sql;
};

// The order matters: create_edge_param_def pairs entry i with the i-th flag of its own array. The
// statements are spelled out for each channel because a column name cannot be bound as a
// parameter.
constexpr std::array<EdgeChannel, 4> kEdgeChannels = {{
    {"arrow", "UPDATE edge_param_defs SET drives_arrow=0 WHERE preset_id=?1",
     "UPDATE edge_param_defs SET drives_arrow=1 WHERE id=?1"},
    {"style", "UPDATE edge_param_defs SET drives_style=0 WHERE preset_id=?1",
     "UPDATE edge_param_defs SET drives_style=1 WHERE id=?1"},
    {"color", "UPDATE edge_param_defs SET drives_color=0 WHERE preset_id=?1",
     "UPDATE edge_param_defs SET drives_color=1 WHERE id=?1"},
    {"width", "UPDATE edge_param_defs SET drives_width=0 WHERE preset_id=?1",
     "UPDATE edge_param_defs SET drives_width=1 WHERE id=?1"},
}};

constexpr std::string_view kClearNodeColorSql = "UPDATE node_param_defs SET drives_color=0 WHERE preset_id=?1";

// The match is exact and case-sensitive, so "Arrow" gives nullopt. The returned copy holds views
// of string literals, which stay valid.
std::optional<EdgeChannel> edge_channel(std::string_view name) {
  for (const EdgeChannel& channel : kEdgeChannels)
    if (channel.name == name) return channel;
  return std::nullopt;
}

// A new definition's row: its id, the input's fields shared by both kinds, its position.
template <class Def, class Input>
Def new_def(std::string id, const Input& input, std::int64_t position) {
  // drives_color is the one drive flag both kinds share; the callers add the fields of their own
  // kind before writing the row.
  Def def;
  def.id = std::move(id);
  def.preset_id = input.preset_id;
  def.display_name = input.display_name;
  def.param_type = input.param_type;
  def.default_value = input.default_value;
  def.drives_color = input.drives_color;
  def.sort_order = position;
  return def;
}

}  // namespace

Result<GraphSettings> create_node_param_def(SharedAppState& state, const CreateNodeParamDefInput& input) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    std::string id = new_uuid_v4();
    // MAX is NULL for a preset without definitions, so COALESCE gives 0; positions 0, 1 and 4 give
    // 5. Gaps left by deletions are not refilled.
    const std::int64_t position = cached_integer_or_zero(
        conn, "SELECT COALESCE(MAX(sort_order)+1, 0) FROM node_param_defs WHERE preset_id=?1", input.preset_id);
    // Runs before the insert, since it would otherwise clear the flag of the new row too. A
    // definition without the flag leaves the present driver in place.
    if (input.drives_color) TRY(conn.execute(kClearNodeColorSql, input.preset_id));
    static const std::string sql = db::insert(kNodeParamDefColumns, "INSERT INTO node_param_defs");
    NodeParamDef def = new_def<NodeParamDef>(std::move(id), input, position);
    def.show_on_card_default = input.show_on_card_default;
    TRY(db::write_row(conn, sql, kNodeParamDefColumns, def));
    return {};
  });
}

Result<GraphSettings> create_edge_param_def(SharedAppState& state, const CreateEdgeParamDefInput& input) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    std::string id = new_uuid_v4();
    const std::int64_t position = cached_integer_or_zero(
        conn, "SELECT COALESCE(MAX(sort_order)+1, 0) FROM edge_param_defs WHERE preset_id=?1", input.preset_id);
    // Same order as kEdgeChannels: with only style and width set, the loop runs the clearing
    // statements at 1 and 3 and leaves the arrow and colour drivers alone.
    const std::array<bool, 4> drives = {input.drives_arrow, input.drives_style, input.drives_color, input.drives_width};
    for (std::size_t i = 0; i < kEdgeChannels.size(); ++i)
      if (drives[i]) TRY(conn.execute(kEdgeChannels[i].clear_sql, input.preset_id));
    static const std::string sql = db::insert(kEdgeParamDefColumns, "INSERT INTO edge_param_defs");
    EdgeParamDef def = new_def<EdgeParamDef>(std::move(id), input, position);
    def.drives_arrow = input.drives_arrow;
    def.drives_style = input.drives_style;
    def.drives_width = input.drives_width;
    TRY(db::write_row(conn, sql, kEdgeParamDefColumns, def));
    return {};
  });
}

Result<GraphSettings> update_node_param_def(SharedAppState& state, const UpdateNodeParamDefInput& input) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    // An id that matches no row changes nothing. The statement does not touch the definition's
    // options, even when param_type changes.
    TRY(conn.execute(
        "UPDATE node_param_defs SET display_name=?2, param_type=?3, default_value=?4, show_on_card_default=?5 "
        "WHERE id=?1",
        input.id, input.display_name, input.param_type, input.default_value, input.show_on_card_default));
    return {};
  });
}

Result<GraphSettings> update_edge_param_def(SharedAppState& state, const UpdateEdgeParamDefInput& input) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    TRY(conn.execute("UPDATE edge_param_defs SET display_name=?2, param_type=?3, default_value=?4 WHERE id=?1",
                     input.id, input.display_name, input.param_type, input.default_value));
    return {};
  });
}

Result<GraphSettings> delete_node_param_def(SharedAppState& state, const std::string& id) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    TRY(conn.execute("DELETE FROM node_param_defs WHERE id=?1", id));
    return {};
  });
}

Result<GraphSettings> delete_edge_param_def(SharedAppState& state, const std::string& id) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    TRY(conn.execute("DELETE FROM edge_param_defs WHERE id=?1", id));
    return {};
  });
}

Result<GraphSettings> set_drives_color(SharedAppState& state, const std::string& id) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    // The caller names only the definition, so its preset is looked up first; a failed lookup ends
    // the command before any flag is cleared.
    const std::string preset_id = TRY(cached_text_row(conn, "SELECT preset_id FROM node_param_defs WHERE id=?1", id));
    // Clearing covers the chosen definition too, so setting its flag must come second.
    TRY(conn.execute(kClearNodeColorSql, preset_id));
    TRY(conn.execute("UPDATE node_param_defs SET drives_color=1 WHERE id=?1", id));
    return {};
  });
}

Result<GraphSettings> set_edge_drive(SharedAppState& state, const std::string& id, const std::string& drive) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    const std::string preset_id = TRY(cached_text_row(conn, "SELECT preset_id FROM edge_param_defs WHERE id=?1", id));
    // Checked before the first write, so an unknown name such as "shape" leaves the flags as they
    // were.
    const std::optional<EdgeChannel> channel = edge_channel(drive);
    if (!channel) return fail("Invalid drive type: " + drive);
    TRY(conn.execute(channel->clear_sql, preset_id));
    TRY(conn.execute(channel->set_sql, id));
    return {};
  });
}

}  // namespace tes
