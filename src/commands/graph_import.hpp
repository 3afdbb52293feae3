#pragma once
// Replacing a project database's graph with a graph file document, and emptying the active
// tab's graph.
#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "records/graph_export.hpp"
#include "util/result.hpp"

namespace tes {

// Refuses versions outside 3 to 10 before touching the database; otherwise, in one
// transaction, deletes every edge, node and region, makes the document's preset active
// (the built-in one of that name when it has every definition the document names, else a
// new preset with the document's definitions), writes the nodes, edges and regions, and
// stores the bookmarks and notes that are present. On failure the old graph stays.
Status import_graph_export(db::Connection& conn, const GraphExport& graph);

// Command new_graph: deletes every edge, node and region of the active tab's graph.
Status new_graph(SharedAppState& state);

}  // namespace tes
