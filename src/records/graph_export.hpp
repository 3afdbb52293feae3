#pragma once
// The whole-graph document: the graph file, the GET /api/graph body and the hash value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"
#include "records/preset.hpp"
#include "records/region.hpp"
#include "util/result.hpp"

namespace tes {

struct GraphExportSettings {
  std::string preset_name;
  std::vector<NodeParamDef> param_defs;
  std::vector<EdgeParamDef> edge_param_defs;
  static const records::Table<GraphExportSettings>& table();
  friend bool operator==(const GraphExportSettings&, const GraphExportSettings&) = default;
};

struct GraphExport {
  std::uint32_t version = 0;
  std::string exported_at;
  GraphExportSettings settings;
  std::vector<TesNode> nodes;
  std::vector<TesEdge> edges;
  std::vector<TesRegion> regions;
  std::optional<std::string> bookmarks;
  std::optional<std::string> graph_notes;
  static const records::Table<GraphExport>& table();
  friend bool operator==(const GraphExport&, const GraphExport&) = default;
};

// The graph file text: two-blank indented, LF line breaks, no line break at the end.
std::string serialize_graph_export_pretty(const GraphExport& graph);

// The whole text of a graph file: one document, only blanks after it; the error reads
// "<message> at line <l> column <c>". Any version is read; the import checks it.
Result<GraphExport> decode_graph_export_json(std::string_view text);

}  // namespace tes
