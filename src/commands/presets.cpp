#include "commands/presets.hpp"

#include "commands/settings_loader.hpp"
#include "util/random.hpp"
#include "util/time.hpp"

namespace tes {

namespace {

constexpr std::string_view kInsertPresetSql =
    "INSERT INTO presets (id, name, is_builtin, created_at) VALUES (?1, ?2, 0, ?3)";

Result<std::string> read_id(const db::Statement& r) { return r.get<std::string>(0); }

// Copies each definition of the source preset into the new one, with its options; option
// copies get 32 hex digits from the engine's random source.
Status copy_definitions(db::Connection& conn, std::string_view list_sql, std::string_view copy_def_sql,
                        std::string_view copy_options_sql, const std::string& source_id, const std::string& copy_id) {
  const std::vector<std::string> def_ids = TRY(lenient_rows(conn, list_sql, read_id, source_id));
  for (const std::string& def_id : def_ids) {
    const std::string new_def_id = new_uuid_v4();
    TRY(conn.execute(copy_def_sql, new_def_id, copy_id, def_id));
    TRY(conn.execute(copy_options_sql, new_def_id, def_id));
  }
  return {};
}

}  // namespace

Result<GraphSettings> create_preset(SharedAppState& state, const CreatePresetInput& input) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    const std::string id = new_uuid_v4();
    TRY(conn.execute(kInsertPresetSql, id, input.name, now_rfc3339()));
    TRY(conn.execute(kSetActivePresetSql, id));
    return {};
  });
}

Result<GraphSettings> rename_preset(SharedAppState& state, const RenamePresetInput& input) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    TRY(conn.execute("UPDATE presets SET name=?2 WHERE id=?1", input.id, input.name));
    return {};
  });
}

Result<GraphSettings> set_active_preset(SharedAppState& state, const std::string& id) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    TRY(conn.execute(kSetActivePresetSql, id));
    return {};
  });
}

Result<GraphSettings> duplicate_preset(SharedAppState& state, const DuplicatePresetInput& input) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    const std::string copy_id = new_uuid_v4();
    const std::string created_at = now_rfc3339();
    return conn.transaction([&]() -> Status {
      TRY(conn.execute(kInsertPresetSql, copy_id, input.new_name, created_at));
      TRY(copy_definitions(
          conn, "SELECT id FROM node_param_defs WHERE preset_id=?1 ORDER BY sort_order ASC",
          "INSERT INTO node_param_defs (id, preset_id, display_name, param_type, default_value, drives_color, "
          "show_on_card_default, sort_order) SELECT ?1, ?2, display_name, param_type, default_value, "
          "drives_color, show_on_card_default, sort_order FROM node_param_defs WHERE id=?3",
          "INSERT INTO node_param_options (id, param_def_id, value_slug, label, color, sort_order) SELECT "
          "lower(hex(randomblob(16))), ?1, value_slug, label, color, sort_order FROM node_param_options "
          "WHERE param_def_id=?2",
          input.id, copy_id));
      TRY(copy_definitions(
          conn, "SELECT id FROM edge_param_defs WHERE preset_id=?1 ORDER BY sort_order ASC",
          "INSERT INTO edge_param_defs (id, preset_id, display_name, param_type, default_value, drives_arrow, "
          "drives_style, drives_color, drives_width, sort_order) SELECT ?1, ?2, display_name, param_type, "
          "default_value, drives_arrow, drives_style, drives_color, drives_width, sort_order FROM "
          "edge_param_defs WHERE id=?3",
          "INSERT INTO edge_param_options (id, param_def_id, value_slug, label, color, sort_order) SELECT "
          "lower(hex(randomblob(16))), ?1, value_slug, label, color, sort_order FROM edge_param_options "
          "WHERE param_def_id=?2",
          input.id, copy_id));
      TRY(conn.execute(kSetActivePresetSql, copy_id));
      return {};
    });
  });
}

Result<GraphSettings> delete_preset(SharedAppState& state, const std::string& id) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    if (TRY(conn.query_value<std::int64_t>("SELECT is_builtin FROM presets WHERE id=?1", id)) != 0)
      return fail("Cannot delete the built-in preset.");
    if (TRY(conn.query_value<std::int64_t>("SELECT COUNT(*) FROM presets")) < 2)
      return fail("Cannot delete the only preset.");
    if (TRY(conn.query_value<std::string>(kSelectActivePresetSql)) == id) {
      const std::string next = TRY(
          conn.query_value<std::string>("SELECT id FROM presets WHERE id != ?1 ORDER BY is_builtin DESC LIMIT 1", id));
      TRY(conn.execute(kSetActivePresetSql, next));
    }
    TRY(conn.execute("DELETE FROM presets WHERE id=?1", id));
    return {};
  });
}

}  // namespace tes
