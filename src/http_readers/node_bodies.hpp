#pragma once
// Node bodies that only the HTTP API reads.
#include <string>

#include "records/field_table.hpp"

namespace tes {

// One element of the PATCH /api/nodes/batch-positions list.
struct PositionUpdate {
  std::string id;
  double x = 0;
  double y = 0;
  static const records::Table<PositionUpdate>& table();
  friend bool operator==(const PositionUpdate&, const PositionUpdate&) = default;
};

}  // namespace tes
