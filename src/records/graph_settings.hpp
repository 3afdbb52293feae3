#pragma once
// The settings answer: the presets and the active preset's definitions; written only.
#include <string>
#include <vector>

#include "records/field_table.hpp"
#include "records/preset.hpp"

namespace tes {

struct Preset {
  std::string id;
  std::string name;
  bool is_builtin = false;
  std::string created_at;
  static const records::Table<Preset>& table();
  friend bool operator==(const Preset&, const Preset&) = default;
};

struct GraphSettings {
  std::string active_preset_id;
  std::vector<Preset> presets;
  std::vector<NodeParamDef> param_defs;
  std::vector<EdgeParamDef> edge_param_defs;
  static const records::Table<GraphSettings>& table();
  friend bool operator==(const GraphSettings&, const GraphSettings&) = default;
};

}  // namespace tes
