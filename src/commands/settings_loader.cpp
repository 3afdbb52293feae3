#include "commands/settings_loader.hpp"

namespace tes {

namespace {

// Records are filled field by field: an early return out of a braced initialiser would skip
// the destructors of the members built before it.
Result<Preset> read_preset(const db::Statement& r) {
  Preset preset;
  preset.id = TRY(r.get<std::string>(0));
  preset.name = TRY(r.get<std::string>(1));
  preset.is_builtin = TRY(r.get<bool>(2));
  preset.created_at = TRY(r.get<std::string>(3));
  return preset;
}

Result<NodeParamDef> read_node_def(const db::Statement& r) {
  NodeParamDef def;
  def.id = TRY(r.get<std::string>(0));
  def.preset_id = TRY(r.get<std::string>(1));
  def.display_name = TRY(r.get<std::string>(2));
  def.param_type = TRY(r.get<std::string>(3));
  def.default_value = TRY(r.get<std::optional<std::string>>(4));
  def.drives_color = TRY(r.get<bool>(5));
  def.show_on_card_default = TRY(r.get<bool>(6));
  def.sort_order = TRY(r.get<std::int64_t>(7));
  return def;
}

Result<EdgeParamDef> read_edge_def(const db::Statement& r) {
  EdgeParamDef def;
  def.id = TRY(r.get<std::string>(0));
  def.preset_id = TRY(r.get<std::string>(1));
  def.display_name = TRY(r.get<std::string>(2));
  def.param_type = TRY(r.get<std::string>(3));
  def.default_value = TRY(r.get<std::optional<std::string>>(4));
  def.drives_arrow = TRY(r.get<bool>(5));
  def.drives_style = TRY(r.get<bool>(6));
  def.drives_color = TRY(r.get<bool>(7));
  def.drives_width = TRY(r.get<bool>(8));
  def.sort_order = TRY(r.get<std::int64_t>(9));
  return def;
}

template <ParamOwner Owner>
Result<ParamOption<Owner>> read_option(const db::Statement& r) {
  ParamOption<Owner> option;
  option.id = TRY(r.get<std::string>(0));
  option.param_def_id = TRY(r.get<std::string>(1));
  option.value_slug = TRY(r.get<std::string>(2));
  option.label = TRY(r.get<std::string>(3));
  option.color = TRY(r.get<std::optional<std::string>>(4));
  option.sort_order = TRY(r.get<std::int64_t>(5));
  return option;
}

// The definitions of one preset with their options nested under them.
template <ParamOwner Owner, class Def, class ReadDef>
Result<std::vector<Def>> load_defs(db::Connection& conn, std::string_view defs_sql, std::string_view options_sql,
                                   ReadDef read_def, std::string_view preset_id) {
  std::vector<Def> defs = TRY(lenient_rows(conn, defs_sql, read_def, preset_id));
  const auto options = TRY(lenient_rows(conn, options_sql, read_option<Owner>, preset_id));
  for (Def& def : defs) def.options = options_of_param_def(options, def.id);
  return defs;
}

}  // namespace

Result<std::vector<EdgeParamDef>> load_edge_param_defs(db::Connection& conn, std::string_view preset_id) {
  return load_defs<ParamOwner::Edge, EdgeParamDef>(
      conn,
      "SELECT id, preset_id, display_name, param_type, default_value, drives_arrow, drives_style, "
      "drives_color, drives_width, sort_order FROM edge_param_defs WHERE preset_id=?1 ORDER BY sort_order ASC",
      "SELECT o.id, o.param_def_id, o.value_slug, o.label, o.color, o.sort_order FROM edge_param_options o "
      "JOIN edge_param_defs d ON o.param_def_id = d.id WHERE d.preset_id = ?1 ORDER BY o.sort_order ASC",
      read_edge_def, preset_id);
}

Result<GraphSettings> load_graph_settings(db::Connection& conn) {
  GraphSettings settings;
  settings.active_preset_id = TRY(conn.query_value<std::string>(kSelectActivePresetSql));
  settings.presets = TRY(lenient_rows(
      conn, "SELECT id, name, is_builtin, created_at FROM presets ORDER BY is_builtin DESC, created_at ASC",
      read_preset));
  settings.param_defs = TRY((load_defs<ParamOwner::Node, NodeParamDef>(
      conn,
      "SELECT id, preset_id, display_name, param_type, default_value, drives_color, show_on_card_default, "
      "sort_order FROM node_param_defs WHERE preset_id=?1 ORDER BY sort_order ASC",
      "SELECT o.id, o.param_def_id, o.value_slug, o.label, o.color, o.sort_order FROM node_param_options o "
      "JOIN node_param_defs d ON o.param_def_id = d.id WHERE d.preset_id = ?1 ORDER BY o.sort_order ASC",
      read_node_def, settings.active_preset_id)));
  settings.edge_param_defs = TRY(load_edge_param_defs(conn, settings.active_preset_id));
  return settings;
}

Result<GraphSettings> get_graph_settings(SharedAppState& state) {
  return on_active_graph(state, [](db::Connection& conn) { return load_graph_settings(conn); });
}

Result<std::string> cached_text_row(db::Connection& conn, std::string_view sql, std::string_view param) {
  db::Statement* stmt = TRY(conn.prepare_cached(sql));
  stmt->bind(1, param);
  Result<std::string> value = fail(std::string(db::kNoRows));
  if (auto row = stmt->step(); !row) value = fail(row.error());
  else if (*row) value = stmt->get<std::string>(0);
  stmt->reset();  // ends the read at once rather than at the next use
  return value;
}

}  // namespace tes
