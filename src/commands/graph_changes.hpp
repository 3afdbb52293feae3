#pragma once
// The records of the active graph changed since a mark, so that a page that holds the lists
// brings them in line without reading them whole. A log in the connection's temporary schema,
// kept by temporary triggers, notes the id of every node, edge and region whose record a write
// touched (a node's links, media and parameter values count as the node's, an edge's values as
// the edge's), each with the sequence number of its last change.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"
#include "records/region.hpp"
#include "util/result.hpp"

namespace tes {

struct GraphChanges {
  // Where the next call starts from.
  std::string mark;
  // The mark given is not one of this log (another tab, another connection, a write from
  // outside, no mark), or too much changed: the lists are to be read whole, after this answer.
  bool reset = false;
  // The changed records as the getters give them; removed ones by id.
  std::vector<TesNode> nodes;
  std::vector<TesEdge> edges;
  std::vector<TesRegion> regions;
  std::vector<std::string> removed_node_ids;
  std::vector<std::string> removed_edge_ids;
  std::vector<std::string> removed_region_ids;
  static const records::Table<GraphChanges>& table();
  friend bool operator==(const GraphChanges&, const GraphChanges&) = default;
};

// From this many changed records on, an answer is a reset.
inline constexpr std::size_t kMaxChangedRecords = 1000;

Result<GraphChanges> get_graph_changes(SharedAppState& state, const std::optional<std::string>& since);
// The same on a held connection (its log is made at the first call).
Result<GraphChanges> graph_changes_since(db::Connection& conn, const std::optional<std::string>& since);

}  // namespace tes
