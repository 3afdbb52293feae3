#pragma once
// The settings answer of a project: the active preset id, every preset, and the active
// preset's node and edge parameter definitions with their options. Every preset,
// definition and option command answers it, reloaded after its change.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/command_frame.hpp"
#include "db/sqlite.hpp"
#include "records/graph_settings.hpp"
#include "util/result.hpp"

namespace tes {

// Reads the settings afresh; fails only when the active preset id row is missing or a list
// statement cannot be prepared. Lists are read leniently (see lenient_rows).
Result<GraphSettings> load_graph_settings(db::Connection& conn);
// The edge definitions of a preset, sorted, each with its options.
Result<std::vector<EdgeParamDef>> load_edge_param_defs(db::Connection& conn, std::string_view preset_id);
// Copies of the options whose definition id is `param_def_id`, in list order.
template <ParamOwner Owner>
std::vector<ParamOption<Owner>> options_of_param_def(const std::vector<ParamOption<Owner>>& options,
                                                     std::string_view param_def_id) {
  std::vector<ParamOption<Owner>> out;
  for (const auto& option : options)
    if (option.param_def_id == param_def_id) out.push_back(option);
  return out;
}

// Command get_graph_settings: the active tab's settings.
Result<GraphSettings> get_graph_settings(SharedAppState& state);

// The frame of the preset, definition and option commands: lock the state, take the active
// tab's connection, run the change, and answer the settings reloaded while the lock is held.
template <class F>
Result<GraphSettings> change_graph_settings(SharedAppState& state, F&& change) {
  return on_active_graph(state, [&](db::Connection& conn) -> Result<GraphSettings> {
    TRY(change(conn));
    return load_graph_settings(conn);
  });
}

// Every row that `read` can turn into a record: a row it cannot read is skipped, and an
// error while stepping ends the list with the rows read so far. Only a statement that
// cannot be prepared fails.
template <class F, class... A>
auto lenient_rows(db::Connection& conn, std::string_view sql, F&& read, const A&... params)
    -> Result<std::vector<typename std::invoke_result_t<F, const db::Statement&>::value_type>> {
  db::Statement stmt = TRY(conn.prepare(sql));
  stmt.bind_all(params...);
  std::vector<typename std::invoke_result_t<F, const db::Statement&>::value_type> out;
  for (auto row = stmt.step(); row && *row; row = stmt.step())
    if (auto record = read(static_cast<const db::Statement&>(stmt))) out.push_back(std::move(*record));
  return out;
}

// A one-value integer query through the connection's statement cache; any failure gives 0.
// Serves the next sort positions and the slug counts, which never fail a command.
template <class... A>
std::int64_t cached_integer_or_zero(db::Connection& conn, std::string_view sql, const A&... params) {
  auto stmt = conn.prepare_cached(sql);
  if (!stmt) return 0;
  (*stmt)->bind_all(params...);
  auto row = (*stmt)->step();
  std::int64_t value = row && *row ? (*stmt)->get<std::int64_t>(0).value_or(0) : 0;
  (*stmt)->reset();  // ends the read at once rather than at the next use
  return value;
}

// A one-row text query through the statement cache; no row is "Query returned no rows".
Result<std::string> cached_text_row(db::Connection& conn, std::string_view sql, std::string_view param);

// The statements that read and store the active preset id.
inline constexpr std::string_view kSelectActivePresetSql =
    "SELECT value FROM app_settings WHERE key='active_preset_id'";
inline constexpr std::string_view kSetActivePresetSql = "UPDATE app_settings SET value=?1 WHERE key='active_preset_id'";

}  // namespace tes
