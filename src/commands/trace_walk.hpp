#pragma once
// Impact trace: the nodes reachable from a seed along edges in one direction, with the
// number of edges to each and the edges walked.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/edge.hpp"
#include "records/trace_result.hpp"
#include "util/result.hpp"

namespace tes {

// One edge as the walk sees it; the texts are borrowed from the caller's edge list.
struct TraceEdge {
  std::string_view id;
  std::string_view source_id;
  std::string_view target_id;
};

// The walk's view of loaded edges (id, source, target), in their order; borrows the texts.
std::vector<TraceEdge> trace_edges(std::span<const TesEdge> edges);

// Breadth-first walk from `seed_id` over `edges` (in load order). Nodes come sorted by hop,
// then id bytewise; edge ids once each, bytewise. Never fails; the seed is not checked.
TraceResult trace_graph(std::string_view seed_id, std::span<const TraceEdge> edges, TraceDirection direction);

// Whether TESSARIN_DEBUG is set to valid UTF-8 (also empty); read afresh at every call.
bool trace_debug_enabled();

// When TESSARIN_DEBUG is set to valid UTF-8 (also empty), the line
// "[trace] seed={} dir={} reached={} maxHop={}"; read afresh at every call.
std::optional<std::string> trace_diagnostic_line(std::string_view seed_id, std::string_view direction_text,
                                                 const TraceResult& result);
// Writes that line, when there is one, to the standard error stream in one piece.
void write_trace_diagnostic(std::string_view seed_id, std::string_view direction_text, const TraceResult& result);

}  // namespace tes
