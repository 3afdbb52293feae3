#pragma once
// A generated graph document for the benchmarks: nodes with every kind of column filled, laid
// out in rows of 100, and edges between them.
#include <cstdio>
#include <string>

#include "commands/graph_export.hpp"

namespace tes::bench {

inline std::string padded(int i) {
  char out[16];
  std::snprintf(out, sizeof out, "%06d", i);
  return out;
}

// Nodes with every kind of column filled and edges between them, as a graph document.
inline GraphExport generated_graph(int node_count, int edge_count) {
  GraphExport g;
  g.version = 10;
  g.exported_at = "2025-01-01T00:00:00Z";
  g.settings.preset_name = "Bench";
  for (int i = 0; i < node_count; ++i) {
    TesNode n;
    n.id = "node-" + padded(i);
    n.title = "Node " + std::to_string(i);
    n.description = "Generated node number " + std::to_string(i) + " with a short description.";
    n.event_date = "2024-06-01";
    n.date_added = "2025-01-01T00:00:00." + padded(i) + "Z";
    n.x = i % 100 * 250.5;
    const int row = i / 100;
    n.y = row * 120.25;
    n.color = "#3366ff";
    n.confidence = i % 100;
    n.impact_magnitude = i % 7 - 3;
    n.tags = {"generated", "tag" + std::to_string(i % 10)};
    n.kind = "standard";
    n.width = 200.0;
    g.nodes.push_back(std::move(n));
  }
  for (int i = 0; i < edge_count; ++i) {
    TesEdge e;
    e.id = "edge-" + padded(i);
    e.source_id = "node-" + padded(i % node_count);
    e.target_id = "node-" + padded((i * 7 + 1) % node_count);
    e.source_handle = "right";
    e.target_handle = "left";
    e.label = "causes " + std::to_string(i);
    e.color = "#999999";
    g.edges.push_back(std::move(e));
  }
  return g;
}

}  // namespace tes::bench
