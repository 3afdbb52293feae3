#pragma once
// Inputs of the commands that delete and restore many nodes and edges at once.
#include <string>
#include <vector>

#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"

namespace tes {

// The ids of the nodes and edges one deletion takes away.
struct ItemIds {
  std::vector<std::string> node_ids;
  std::vector<std::string> edge_ids;
  static const records::Table<ItemIds>& table();
  friend bool operator==(const ItemIds&, const ItemIds&) = default;
};

// Whole node and edge records written back together (the undo of a deletion).
struct ItemRecords {
  std::vector<TesNode> nodes;
  std::vector<TesEdge> edges;
  static const records::Table<ItemRecords>& table();
  friend bool operator==(const ItemRecords&, const ItemRecords&) = default;
};

}  // namespace tes
