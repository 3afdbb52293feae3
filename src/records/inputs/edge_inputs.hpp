#pragma once
// Inputs of the commands that create an edge, change one and set its waypoints.
#include <optional>
#include <string>
#include <vector>

#include "records/edge.hpp"
#include "records/field_table.hpp"

namespace tes {

// One parameter value as an edge input carries it (no id, no owner).
struct EdgeParamValueInput {
  std::string param_def_id;
  std::optional<std::string> value;
  bool is_enabled = false;
  static const records::Table<EdgeParamValueInput>& table();
  friend bool operator==(const EdgeParamValueInput&, const EdgeParamValueInput&) = default;
};

struct CreateEdgeInput {
  std::string source_id;
  std::string target_id;
  std::optional<std::string> source_handle;
  std::optional<std::string> target_handle;
  std::vector<EdgeParamValueInput> param_values;
  std::optional<std::string> external_id;
  std::optional<std::string> color;
  static const records::Table<CreateEdgeInput>& table();
  friend bool operator==(const CreateEdgeInput&, const CreateEdgeInput&) = default;
};

struct UpdateEdgeInput {
  std::string id;
  std::vector<EdgeParamValueInput> param_values;
  std::optional<std::string> label;
  std::optional<std::string> color;
  static const records::Table<UpdateEdgeInput>& table();
  friend bool operator==(const UpdateEdgeInput&, const UpdateEdgeInput&) = default;
};

// PATCH /api/edges/{id}: every key may be left out, null counting as left out; the source
// and target keys come last, as in the array form.
struct PatchEdgeBody {
  std::optional<std::vector<EdgeParamValueInput>> param_values;
  std::optional<std::string> external_id;
  std::optional<std::string> label;
  std::optional<std::string> color;
  std::optional<std::string> source_id;
  std::optional<std::string> target_id;
  std::optional<std::string> source_handle;
  std::optional<std::string> target_handle;
  static const records::Table<PatchEdgeBody>& table();
  friend bool operator==(const PatchEdgeBody&, const PatchEdgeBody&) = default;
};

// None clears the waypoints; an empty list is a list.
struct UpdateEdgeWaypointsInput {
  std::string id;
  std::optional<std::vector<WaypointPoint>> waypoints;
  static const records::Table<UpdateEdgeWaypointsInput>& table();
  friend bool operator==(const UpdateEdgeWaypointsInput&, const UpdateEdgeWaypointsInput&) = default;
};

}  // namespace tes
