#pragma once
// The edge body that only the HTTP API reads.
#include <optional>
#include <string>
#include <vector>

#include "records/field_table.hpp"
#include "records/inputs/edge_inputs.hpp"

namespace tes {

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

}  // namespace tes
