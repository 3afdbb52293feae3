/*
 * Gathers a project's settings answer from several queries on one connection. The active preset id
 * is read first because the node and edge definitions are selected by it. load_defs serves both
 * owners: it reads the definitions, then their options, and joins them in memory. Lists go through
 * lenient_rows, so a bad row shortens a list instead of failing the whole answer.
 */
#include "commands/settings_loader.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.hpp"
#include "commands/command_frame.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/graph_settings.hpp"
#include "records/preset.hpp"
#include "util/result.hpp"

namespace tes {

namespace {

// The options of every definition of one preset, joined to their definitions.
template <ParamOwner Owner>
std::string options_sql(std::string_view options, std::string_view defs) {
  // The preset id is matched on the definition, so the join is what limits the options to one
  // preset. Both tables have a sort_order column, hence the `o` prefix on the selected columns.
  return "SELECT " + db::column_names(kParamOptionColumns<Owner>, kParamOptionColumns<Owner>.all, "o") + " FROM " +
         std::string(options) + " o JOIN " + std::string(defs) +
         " d ON o.param_def_id = d.id WHERE d.preset_id = ?1 ORDER BY o.sort_order ASC";
}

// The definitions of one preset with their options nested under them.
template <ParamOwner Owner, class Table>
Result<std::vector<typename Table::record_type>> load_defs(db::Connection& conn, const Table& columns,
                                                           std::string_view defs, std::string_view options,
                                                           std::string_view preset_id) {
  const std::string defs_sql = db::select(columns, defs, "WHERE preset_id=?1 ORDER BY sort_order ASC");
  auto loaded = TRY(lenient_rows(conn, defs_sql, db::row_reader(columns), preset_id));
  // One query fetches the options of all the definitions, instead of one query for each
  // definition.
  const auto all_options =
      TRY(lenient_rows(conn, options_sql<Owner>(options, defs), db::row_reader(kParamOptionColumns<Owner>), preset_id));
  // Filtering keeps list order, so each definition's options stay sorted. With A0, B0, A1 loaded,
  // definition A gets A0, A1.
  for (auto& def : loaded) def.options = options_of_param_def(all_options, def.id);
  return loaded;
}

}  // namespace

Result<std::vector<EdgeParamDef>> load_edge_param_defs(db::Connection& conn, std::string_view preset_id) {
  return load_defs<ParamOwner::Edge>(conn, kEdgeParamDefColumns, "edge_param_defs", "edge_param_options", preset_id);
}

Result<GraphSettings> load_graph_settings(db::Connection& conn) {
  static const std::string presets_sql =
      db::select(kPresetColumns, "presets", "ORDER BY is_builtin DESC, created_at ASC");
  GraphSettings settings;
  // Not lenient: without this row there is no preset to load definitions for, so the whole load
  // fails.
  settings.active_preset_id = TRY(conn.query_value<std::string>(kSelectActivePresetSql));
  settings.presets = TRY(lenient_rows(conn, presets_sql, db::row_reader(kPresetColumns)));
  settings.param_defs = TRY(load_defs<ParamOwner::Node>(conn, kNodeParamDefColumns, "node_param_defs",
                                                        "node_param_options", settings.active_preset_id));
  settings.edge_param_defs = TRY(load_edge_param_defs(conn, settings.active_preset_id));
  return settings;
}

Result<GraphSettings> get_graph_settings(SharedAppState& state) {
  return on_active_graph(state, [](db::Connection& conn) { return load_graph_settings(conn); });
}

Result<std::string> cached_text_row(db::Connection& conn, std::string_view sql, std::string_view param) {
  db::Statement* stmt = TRY(conn.prepare_cached(sql));
  stmt->bind(1, param);
  // Stands when the step succeeds but finds no row; the two branches below replace it with the
  // step's error or the text.
  Result<std::string> value = fail(std::string(db::kNoRows));
  if (auto row = stmt->step(); !row) value = fail(row.error());
  else if (*row) value = stmt->get<std::string>(0);
  stmt->reset();  // ends the read at once rather than at the next use
  return value;
}

}  // namespace tes
