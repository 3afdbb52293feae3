/*
 * Models the parameters that can be set on nodes and edges, each definition owning the list of its
 * options. Options are one template tagged with the owner, so node and edge options are distinct
 * types without repeated members. As with nodes, JSON nests the options inside their definition,
 * while storage keeps them as separate rows tied by param_def_id. The column lists at the end
 * describe those rows and must be kept in step with the structs.
 */
#pragma once
// Parameter definitions of a preset with their options, and their JSON forms. They travel
// only inside the graph file's settings and the settings answer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/columns.hpp"
#include "records/field_table.hpp"

namespace tes {

// A compile-time tag: no option stores it, so the owner is known only from the type.
enum class ParamOwner { Node, Edge };

// One choice of a "select" or "select_color" definition; node and edge options have the
// same fields and differ only in their record names.
template <ParamOwner>
struct ParamOption {
  // id identifies the option itself and param_def_id its definition, which is how an option row
  // finds its parent.
  std::string id;
  std::string param_def_id;
  // Held apart from label, and the option update input has no field for it, so changing a label
  // through that input does not by itself name a new slug.
  std::string value_slug;
  std::string label;
  std::optional<std::string> color;
  std::int64_t sort_order = 0;
  // Has no general body; each of the two owners gets its own definition, because the record name
  // differs.
  static const records::Table<ParamOption>& table();
  friend bool operator==(const ParamOption&, const ParamOption&) = default;
};
using NodeParamOption = ParamOption<ParamOwner::Node>;
using EdgeParamOption = ParamOption<ParamOwner::Edge>;
// C++ requires these specialisations to be declared before a use that would instantiate the
// member, so they stand ahead of the definitions that contain options. The bodies are in
// preset.cpp.
template <>
const records::Table<NodeParamOption>& NodeParamOption::table();
template <>
const records::Table<EdgeParamOption>& EdgeParamOption::table();

// Nine fields in JSON but eight columns in storage, the difference being options, which must be
// loaded separately and attached.
struct NodeParamDef {
  std::string id;
  std::string preset_id;
  std::string display_name;
  // A plain string rather than an enum, so reading this record does not reject an unfamiliar type.
  std::string param_type;
  std::optional<std::string> default_value;
  bool drives_color = false;
  bool show_on_card_default = false;
  // Gives the position explicitly; it is independent of where the definition happens to stand in a
  // vector.
  std::int64_t sort_order = 0;
  std::vector<NodeParamOption> options;
  static const records::Table<NodeParamDef>& table();
  friend bool operator==(const NodeParamDef&, const NodeParamDef&) = default;
};

// Edges have four things a parameter can drive and no card flag, so this is not interchangeable
// with the node definition.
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
  // The element type is the edge variant; a list of node options will not convert to it.
  std::vector<EdgeParamOption> options;
  static const records::Table<EdgeParamDef>& table();
  friend bool operator==(const EdgeParamDef&, const EdgeParamDef&) = default;
};

// The stored rows: the tables `node_param_defs`, `edge_param_defs` and their options
// (`node_param_options`, `edge_param_options`). A definition's row leaves out its options.
inline constexpr records::Columns kNodeParamDefColumns{
    records::col("id", &NodeParamDef::id),
    records::col("preset_id", &NodeParamDef::preset_id),
    records::col("display_name", &NodeParamDef::display_name),
    records::col("param_type", &NodeParamDef::param_type),
    records::col("default_value", &NodeParamDef::default_value),
    records::col("drives_color", &NodeParamDef::drives_color),
    records::col("show_on_card_default", &NodeParamDef::show_on_card_default),
    records::col("sort_order", &NodeParamDef::sort_order)};

// Ten columns for eleven JSON fields; a new drive flag needs an entry here as well as in the
// struct and the JSON table.
inline constexpr records::Columns kEdgeParamDefColumns{records::col("id", &EdgeParamDef::id),
                                                       records::col("preset_id", &EdgeParamDef::preset_id),
                                                       records::col("display_name", &EdgeParamDef::display_name),
                                                       records::col("param_type", &EdgeParamDef::param_type),
                                                       records::col("default_value", &EdgeParamDef::default_value),
                                                       records::col("drives_arrow", &EdgeParamDef::drives_arrow),
                                                       records::col("drives_style", &EdgeParamDef::drives_style),
                                                       records::col("drives_color", &EdgeParamDef::drives_color),
                                                       records::col("drives_width", &EdgeParamDef::drives_width),
                                                       records::col("sort_order", &EdgeParamDef::sort_order)};

// A variable template, so the owner must be named at the point of use:
// kParamOptionColumns<ParamOwner::Edge> binds the members of EdgeParamOption.
template <ParamOwner Owner>
inline constexpr records::Columns kParamOptionColumns{records::col("id", &ParamOption<Owner>::id),
                                                      records::col("param_def_id", &ParamOption<Owner>::param_def_id),
                                                      records::col("value_slug", &ParamOption<Owner>::value_slug),
                                                      records::col("label", &ParamOption<Owner>::label),
                                                      records::col("color", &ParamOption<Owner>::color),
                                                      records::col("sort_order", &ParamOption<Owner>::sort_order)};

}  // namespace tes
