/*
 * Describes a preset twice, as a JSON record and as a stored row, and gathers all presets with one
 * set of definitions into a single answer. Neither description is derived from the other, so a
 * member added to Preset must be added to both by hand.
 */
#pragma once
// The settings answer: the presets and the active preset's definitions; written only.
#include <string>
#include <vector>

#include "records/columns.hpp"
#include "records/field_table.hpp"
#include "records/preset.hpp"

namespace tes {

struct Preset {
  std::string id;
  std::string name;
  // The JSON key is isBuiltin but the column is is_builtin, so a rename touches two strings.
  bool is_builtin = false;
  std::string created_at;
  static const records::Table<Preset>& table();
  friend bool operator==(const Preset&, const Preset&) = default;
};

// The stored row: the table `presets`.
inline constexpr records::Columns kPresetColumns{records::col("id", &Preset::id), records::col("name", &Preset::name),
                                                 records::col("is_builtin", &Preset::is_builtin),
                                                 records::col("created_at", &Preset::created_at)};

struct GraphSettings {
  std::string active_preset_id;
  std::vector<Preset> presets;
  std::vector<NodeParamDef> param_defs;
  std::vector<EdgeParamDef> edge_param_defs;
  static const records::Table<GraphSettings>& table();
  friend bool operator==(const GraphSettings&, const GraphSettings&) = default;
};

}  // namespace tes
