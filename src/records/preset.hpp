#pragma once
// Parameter definitions of a preset with their options, and their JSON forms. They travel
// only inside the graph file's settings and the settings answer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/field_table.hpp"

namespace tes {

enum class ParamOwner { Node, Edge };

// One choice of a "select" or "select_color" definition; node and edge options have the
// same fields and differ only in their record names.
template <ParamOwner>
struct ParamOption {
  std::string id;
  std::string param_def_id;
  std::string value_slug;
  std::string label;
  std::optional<std::string> color;
  std::int64_t sort_order = 0;
  static const records::Table<ParamOption>& table();
  friend bool operator==(const ParamOption&, const ParamOption&) = default;
};
using NodeParamOption = ParamOption<ParamOwner::Node>;
using EdgeParamOption = ParamOption<ParamOwner::Edge>;
template <>
const records::Table<NodeParamOption>& NodeParamOption::table();
template <>
const records::Table<EdgeParamOption>& EdgeParamOption::table();

struct NodeParamDef {
  std::string id;
  std::string preset_id;
  std::string display_name;
  std::string param_type;
  std::optional<std::string> default_value;
  bool drives_color = false;
  bool show_on_card_default = false;
  std::int64_t sort_order = 0;
  std::vector<NodeParamOption> options;
  static const records::Table<NodeParamDef>& table();
  friend bool operator==(const NodeParamDef&, const NodeParamDef&) = default;
};

struct EdgeParamDef {
  std::string id;
  std::string preset_id;
  std::string display_name;
  std::string param_type;
  std::optional<std::string> default_value;
  bool drives_arrow = false;
  bool drives_style = false;
  bool drives_color = false;
  bool drives_width = false;
  std::int64_t sort_order = 0;
  std::vector<EdgeParamOption> options;
  static const records::Table<EdgeParamDef>& table();
  friend bool operator==(const EdgeParamDef&, const EdgeParamDef&) = default;
};

}  // namespace tes
