/*
 * Answers read-only questions about nodes and edges, partly in SQL and partly by filtering loaded
 * records in memory. The node list streams: each node is read, tested and written as JSON before
 * the next, so the list is never held whole as records. Edges of a node are picked from the full
 * edge list, while neighbours are found as ids by SQL and then loaded one by one.
 */
#include "commands/node_queries.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/edge_rows.hpp"
#include "commands/node_rows.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "json/write.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"
#include "util/result.hpp"
#include "util/unicode.hpp"

namespace tes {

namespace {

// The neighbour statements: no ORDER BY, each id once.
constexpr std::string_view kTargetsSql = "SELECT DISTINCT target_id FROM edges WHERE source_id = ?1";
constexpr std::string_view kSourcesSql = "SELECT DISTINCT source_id FROM edges WHERE target_id = ?1";
// UNION also drops repeats between its halves: with A→B and B→A, the neighbours of A are B once.
// Both halves share `?1`, so one bind serves.
constexpr std::string_view kBothSql =
    "SELECT DISTINCT source_id FROM edges WHERE target_id = ?1\n"
    "                      UNION SELECT DISTINCT target_id FROM edges WHERE source_id = ?1";

// The first column of each row as a text; unreadable values are skipped and a failing step
// ends the list with what was read before it.
std::vector<std::string> collect_neighbor_ids(db::Statement& stmt) {
  return db::readable_rows(stmt, [](const db::Statement& row) { return db::text_at(row, 0); });
}

}  // namespace

Result<std::optional<std::string>> find_node_id_by_external_id(db::Connection& conn, std::string_view external_id) {
  db::Statement* lookup = TRY(conn.prepare_cached("SELECT id FROM nodes WHERE external_id = ?1"));
  lookup->bind(1, external_id);
  Result<std::optional<std::string>> id = std::optional<std::string>{};
  if (!TRY(lookup->step())) return id;
  // No TRY here: the outcome is held in `id`, so the reset below runs before it is returned. The
  // value has to be taken before the reset, which ends the row.
  id = db::opt_text_at(*lookup, 0);
  lookup->reset();  // ends the read, which would otherwise stay open until the next use
  return id;
}

Status append_found_nodes(db::Connection& conn, const std::optional<std::string>& external_id,
                          const std::optional<std::string>& tag, const std::optional<std::string>& search,
                          std::string& out, const std::function<void(std::string&)>& written) {
  json::Writer w(out, json::Style::Compact);
  w.begin_array();
  if (external_id) {
    // A failed lookup finds nothing, as no matching row does.
    auto found = find_node_id_by_external_id(conn, *external_id);
    // `found` tells whether the lookup worked, `*found` whether it gave an id. A failing
    // load_node, in contrast, ends the call with the array still open.
    if (found && *found) records::write(w, TRY(load_node(conn, **found)));
  } else {
    // Lowered once here rather than for each node.
    const std::optional<std::string> lowered = search ? std::optional(unicode_to_lower(*search)) : std::nullopt;
    TRY(each_node(conn, [&](TesNode& node) {
      if (tag && std::ranges::find(node.tags, *tag) == node.tags.end()) return;
      // An empty search text keeps every node, since it is found at position 0 of any title.
      if (lowered && !node_matches_search(*lowered, node)) return;
      records::write(w, node);
      // The array is still open at this point, so `out` holds a fragment and not a whole JSON
      // text.
      if (written) written(out);
    }));
  }
  w.end_array();
  return {};
}

// The caller has to lower the search text: "ABC" passed as it is would miss the title "xABC",
// which is compared as "xabc".
bool node_matches_search(std::string_view lowered_search, const TesNode& node) {
  if (unicode_to_lower(node.title).find(lowered_search) != std::string::npos) return true;
  return unicode_to_lower(node.description.value_or("")).find(lowered_search) != std::string::npos;
}

std::vector<TesEdge> keep_edges_of_node(std::vector<TesEdge> edges, std::string_view node_id) {
  // An edge goes only when neither end is the node: of A→B, B→C and C→A, node A keeps the first
  // and the last.
  std::erase_if(edges, [&](const TesEdge& e) { return e.source_id != node_id && e.target_id != node_id; });
  return edges;
}

Result<std::vector<TesEdge>> load_node_edges(db::Connection& conn, std::string_view node_id) {
  // Loads every edge of the graph, so the cost follows the size of the graph and not the node's
  // own number of edges.
  return keep_edges_of_node(TRY(load_all_edges(conn)), node_id);
}

Result<std::vector<TesNode>> load_neighbor_nodes(db::Connection& conn, std::string_view node_id,
                                                 std::string_view direction) {
  // The match is exact, so "OUT" counts as both directions.
  const std::string_view sql = direction == "out" ? kTargetsSql : direction == "in" ? kSourcesSql : kBothSql;
  db::Statement stmt = TRY(conn.prepare(sql));
  stmt.bind(1, node_id);
  std::vector<TesNode> nodes;
  // The ids are all collected before the first node is loaded. One node that fails to load fails
  // the whole call, whereas an unreadable id is merely skipped.
  for (const std::string& id : collect_neighbor_ids(stmt)) nodes.push_back(TRY(load_node(conn, id)));
  return nodes;
}

}  // namespace tes
