#pragma once
// The row counts of a graph, for scripts.
#include <cstdint>

#include "records/field_table.hpp"

namespace tes {

struct GraphStats {
  std::int64_t nodes = 0;
  std::int64_t edges = 0;
  std::int64_t regions = 0;
  std::int64_t links = 0;
  std::int64_t media = 0;
  static const records::Table<GraphStats>& table();
};

}  // namespace tes
