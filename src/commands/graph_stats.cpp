/*
 * Counts the rows of five graph tables by running one COUNT(*) statement per table through a
 * shared single-value reader.
 */
#include "commands/graph_stats.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "records/graph_stats.hpp"
#include "util/result.hpp"

namespace tes {

Result<std::int64_t> query_table_row_count(db::Statement& statement) {
  // Nothing is bound here, so a statement with placeholders is refused before it runs.
  TRY(statement.expect_parameter_count(0));
  // COUNT(*) yields a row even for an empty table (0); this catches other statements that give
  // none.
  if (!TRY(statement.step())) return fail(std::string(db::kNoRows));
  return statement.get<std::int64_t>(0);
}

Result<GraphStats> count_graph_rows(db::Connection& conn) {
  auto count = [&conn](std::string_view sql) -> Result<std::int64_t> {
    db::Statement statement = TRY(conn.prepare(sql));
    return query_table_row_count(statement);
  };
  GraphStats stats;
  stats.nodes = TRY(count("SELECT COUNT(*) FROM nodes"));
  stats.edges = TRY(count("SELECT COUNT(*) FROM edges"));
  stats.regions = TRY(count("SELECT COUNT(*) FROM regions"));
  stats.links = TRY(count("SELECT COUNT(*) FROM node_links"));
  stats.media = TRY(count("SELECT COUNT(*) FROM node_media"));
  return stats;
}

}  // namespace tes
