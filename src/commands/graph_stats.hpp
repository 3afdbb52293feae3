#pragma once
// Counting a graph's rows (the local API's stats route).
#include <cstdint>

#include "db/sqlite.hpp"
#include "records/graph_stats.hpp"
#include "util/result.hpp"

namespace tes {

// Nodes, edges, regions, links and media counted under the caller's lock, in that order;
// the first failing count ends it.
Result<GraphStats> count_graph_rows(db::Connection& conn);

// Column 0 of the first row of a statement without parameters, as a signed 64-bit count.
Result<std::int64_t> query_table_row_count(db::Statement& statement);

}  // namespace tes
