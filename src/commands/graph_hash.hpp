#pragma once
// The content hash of a graph document, behind every tab's dirty flag. It leaves out the
// export time and the ids of links, media and parameter values, and does not depend on the
// order of nodes, edges, regions or of a node's or edge's sub-records.
#include <cstdint>

#include "json/value.hpp"
#include "records/graph_export.hpp"

namespace tes {

// SipHash-1-3 (zero keys) of the canonical compact text of the document; never fails.
std::uint64_t graph_content_hash(const GraphExport& graph);

// Whether `a` sorts strictly before `b`: their compact texts compared byte by byte.
bool compare_json_by_text(const json::Value& a, const json::Value& b);

}  // namespace tes
