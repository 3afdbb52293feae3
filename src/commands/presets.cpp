/*
 * Creates, renames, duplicates and deletes presets and moves the active preset id between them.
 * The commands run inside change_graph_settings, which supplies the connection and answers the
 * settings. Creating and duplicating write the new rows first and switch to them last; deleting
 * goes the other way and switches away from the preset before removing it. Duplication uses
 * generated INSERT … SELECT statements that give rows new ids and owners and carry their other
 * columns over unchanged.
 */
#include "commands/presets.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "commands/settings_loader.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/columns.hpp"
#include "records/graph_settings.hpp"
#include "records/inputs/preset_inputs.hpp"
#include "records/preset.hpp"
#include "util/random.hpp"
#include "util/result.hpp"
#include "util/time.hpp"

namespace tes {

namespace {

// A new preset of the user's.
Status insert_preset(db::Connection& conn, const std::string& id, const std::string& name,
                     const std::string& created_at) {
  static const std::string sql = db::insert(kPresetColumns, "INSERT INTO presets");
  // Only three fields are given; the others are written with the defaults of Preset.
  Preset preset;
  preset.id = id;
  preset.name = name;
  preset.created_at = created_at;
  TRY(db::write_row(conn, sql, kPresetColumns, preset));
  return {};
}

// "INSERT INTO {table} ({every column}) SELECT {leading}, {the other columns} FROM {table}
// WHERE {where}": copies of rows with their first columns (an id and an owner) given anew.
template <class Table>
std::string copy_rows_sql(const Table& columns, std::string_view table, records::ColumnMask replaced,
                          std::string_view leading, std::string_view where) {
  // Values fill the columns by position, so the replaced columns must be the first ones of the
  // table and `leading` must list their values in that order. For node definitions this gives
  // "INSERT INTO node_param_defs (id, preset_id, …) SELECT ?1, ?2, … FROM node_param_defs WHERE
  // id=?3".
  const std::string from(table);
  return "INSERT INTO " + from + " (" + db::column_names(columns) + ") SELECT " + std::string(leading) + ", " +
         db::column_names(columns, Table::all & ~replaced) + " FROM " + from + " WHERE " + std::string(where);
}

Result<std::string> read_id(const db::Statement& r) { return r.get<std::string>(0); }

// Copies each definition of the source preset into the new one, with its options; option
// copies get 32 hex digits from the engine's random source.
Status copy_definitions(db::Connection& conn, std::string_view list_sql, std::string_view copy_def_sql,
                        std::string_view copy_options_sql, const std::string& source_id, const std::string& copy_id) {
  // The ids are collected before the first copy, because the loop inserts into the table this list
  // comes from.
  const std::vector<std::string> def_ids = TRY(lenient_rows(conn, list_sql, read_id, source_id));
  for (const std::string& def_id : def_ids) {
    const std::string new_def_id = new_uuid_v4();
    // The definition goes in before its options, so the row they refer to already exists.
    TRY(conn.execute(copy_def_sql, new_def_id, copy_id, def_id));
    TRY(conn.execute(copy_options_sql, new_def_id, def_id));
  }
  return {};
}

}  // namespace

Result<GraphSettings> create_preset(SharedAppState& state, const CreatePresetInput& input) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    const std::string id = new_uuid_v4();
    // Inserted before it is made active: if the insert fails, the active id stays as it was.
    TRY(insert_preset(conn, id, input.name, now_rfc3339()));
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
    // A failure at any step undoes the new preset and the copies made so far, so no half-filled
    // preset remains.
    return conn.transaction([&]() -> Status {
      TRY(insert_preset(conn, copy_id, input.new_name, created_at));
      // The two columns that must not be copied: a repeated id would clash, and the old preset_id
      // would leave the copy with the source.
      static constexpr records::ColumnMask kNodeDefOwner =
          kNodeParamDefColumns.mask(&NodeParamDef::id, &NodeParamDef::preset_id);
      static constexpr records::ColumnMask kEdgeDefOwner =
          kEdgeParamDefColumns.mask(&EdgeParamDef::id, &EdgeParamDef::preset_id);
      static constexpr records::ColumnMask kNodeOptionOwner =
          kParamOptionColumns<ParamOwner::Node>.mask(&NodeParamOption::id, &NodeParamOption::param_def_id);
      static constexpr records::ColumnMask kEdgeOptionOwner =
          kParamOptionColumns<ParamOwner::Edge>.mask(&EdgeParamOption::id, &EdgeParamOption::param_def_id);
      static const std::string node_defs =
          copy_rows_sql(kNodeParamDefColumns, "node_param_defs", kNodeDefOwner, "?1, ?2", "id=?3");
      // randomblob is evaluated for each selected row, so one statement can copy all options of a
      // definition and still give each its own id. Here ?1 is the new definition and ?2 the source
      // one.
      static const std::string node_options =
          copy_rows_sql(kParamOptionColumns<ParamOwner::Node>, "node_param_options", kNodeOptionOwner,
                        "lower(hex(randomblob(16))), ?1", "param_def_id=?2");
      static const std::string edge_defs =
          copy_rows_sql(kEdgeParamDefColumns, "edge_param_defs", kEdgeDefOwner, "?1, ?2", "id=?3");
      static const std::string edge_options =
          copy_rows_sql(kParamOptionColumns<ParamOwner::Edge>, "edge_param_options", kEdgeOptionOwner,
                        "lower(hex(randomblob(16))), ?1", "param_def_id=?2");
      TRY(copy_definitions(conn, "SELECT id FROM node_param_defs WHERE preset_id=?1 ORDER BY sort_order ASC", node_defs,
                           node_options, input.id, copy_id));
      TRY(copy_definitions(conn, "SELECT id FROM edge_param_defs WHERE preset_id=?1 ORDER BY sort_order ASC", edge_defs,
                           edge_options, input.id, copy_id));
      TRY(conn.execute(kSetActivePresetSql, copy_id));
      return {};
    });
  });
}

Result<GraphSettings> delete_preset(SharedAppState& state, const std::string& id) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    if (TRY(conn.query_value<std::int64_t>("SELECT is_builtin FROM presets WHERE id=?1", id)) != 0)
      return fail("Cannot delete the built-in preset.");
    // At least two presets also means that the search for a successor below has a row to find.
    if (TRY(conn.query_value<std::int64_t>("SELECT COUNT(*) FROM presets")) < 2)
      return fail("Cannot delete the only preset.");
    // Deleting an inactive preset leaves the active one alone. Otherwise is_builtin DESC puts
    // built-in presets first: with active user preset C, another user preset B and a built-in A, A
    // takes over.
    if (TRY(conn.query_value<std::string>(kSelectActivePresetSql)) == id) {
      const std::string next = TRY(
          conn.query_value<std::string>("SELECT id FROM presets WHERE id != ?1 ORDER BY is_builtin DESC LIMIT 1", id));
      TRY(conn.execute(kSetActivePresetSql, next));
    }
    // Comes last, so that the active id does not name a row already gone.
    TRY(conn.execute("DELETE FROM presets WHERE id=?1", id));
    return {};
  });
}

}  // namespace tes
