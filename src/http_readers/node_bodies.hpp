#pragma once
// Node bodies that only the HTTP API reads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "records/field_table.hpp"
#include "records/inputs/node_inputs.hpp"

namespace tes {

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

// One element of the PATCH /api/nodes/batch-positions list.
struct PositionUpdate {
  std::string id;
  double x = 0;
  double y = 0;
  static const records::Table<PositionUpdate>& table();
  friend bool operator==(const PositionUpdate&, const PositionUpdate&) = default;
};

}  // namespace tes
