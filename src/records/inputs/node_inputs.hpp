#pragma once
// Inputs of the commands that create a node, change one and move several, and the node
// bodies of the HTTP routes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"

namespace tes {

// One parameter value as a node input carries it (no id, no owner).
struct NodeParamValueInput {
  std::string param_def_id;
  std::optional<std::string> value;
  bool is_enabled = false;
  bool show_on_card = false;
  static const records::Table<NodeParamValueInput>& table();
  friend bool operator==(const NodeParamValueInput&, const NodeParamValueInput&) = default;
};

struct CreateNodeInput {
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> event_date;
  double x = 0;
  double y = 0;
  std::optional<std::string> color;
  std::optional<std::int64_t> confidence;
  std::optional<std::int64_t> impact_magnitude;
  std::vector<NodeParamValueInput> param_values;
  std::optional<std::string> external_id;
  std::vector<std::string> tags;
  std::optional<json::Value> data_source;
  std::string kind = default_node_kind();
  static const records::Table<CreateNodeInput>& table();
  friend bool operator==(const CreateNodeInput&, const CreateNodeInput&) = default;
};

struct UpdateNodeInput {
  std::string id;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> event_date;
  double x = 0;
  double y = 0;
  std::optional<std::string> color;
  std::optional<std::int64_t> confidence;
  std::optional<std::int64_t> impact_magnitude;
  std::vector<NodeParamValueInput> param_values;
  std::vector<std::string> tags;
  static const records::Table<UpdateNodeInput>& table();
  friend bool operator==(const UpdateNodeInput&, const UpdateNodeInput&) = default;
};

// The new position of one node (an element of `positions`).
struct NodePosition {
  std::string id;
  double x = 0;
  double y = 0;
  static const records::Table<NodePosition>& table();
  friend bool operator==(const NodePosition&, const NodePosition&) = default;
};

// The new stacking order of one node (an element of `zOrders`).
struct NodeZOrder {
  std::string id;
  std::int64_t z_order = 0;
  static const records::Table<NodeZOrder>& table();
  friend bool operator==(const NodeZOrder&, const NodeZOrder&) = default;
};

// A drop of many nodes: their new positions and the new stacking orders of those raised.
struct NodeMovesInput {
  std::vector<NodePosition> positions;
  std::vector<NodeZOrder> z_orders;
  static const records::Table<NodeMovesInput>& table();
  friend bool operator==(const NodeMovesInput&, const NodeMovesInput&) = default;
};

// PATCH /api/nodes/{id} and PUT /api/nodes: every key may be left out, and null counts as
// left out, so a patch never clears a stored value. No defaults: what a key without a
// value means is the route's decision.
struct PatchNodeBody {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> event_date;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<std::string> color;
  std::optional<std::int64_t> confidence;
  std::optional<std::int64_t> impact_magnitude;
  std::optional<std::vector<NodeParamValueInput>> param_values;
  std::optional<std::string> external_id;
  std::optional<std::vector<std::string>> tags;
  std::optional<json::Value> data_source;
  std::optional<std::string> kind;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<bool> render_markdown;
  std::optional<bool> show_thumbnail;
  std::optional<bool> is_pinned;
  std::optional<bool> is_expand_pinned;
  std::optional<std::int64_t> z_order;
  static const records::Table<PatchNodeBody>& table();
  friend bool operator==(const PatchNodeBody&, const PatchNodeBody&) = default;
};

// The body of PUT /api/nodes/{id}/size: set_node_size's arguments; an absent size is cleared.
struct NodeSizeInput {
  std::string id;
  std::optional<double> width;
  std::optional<double> height;
  static const records::Table<NodeSizeInput>& table();
  friend bool operator==(const NodeSizeInput&, const NodeSizeInput&) = default;
};

// One element of the PATCH /api/nodes/batch-positions list.
struct PositionUpdate {
  std::string id;
  double x = 0;
  double y = 0;
  static const records::Table<PositionUpdate>& table();
  friend bool operator==(const PositionUpdate&, const PositionUpdate&) = default;
};

}  // namespace tes
