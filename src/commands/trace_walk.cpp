/*
 * Turns loaded edges into borrowed id triples, walks them breadth-first from a seed and returns
 * the visited nodes and walked edges as a sorted result. The walk works on string views
 * throughout, so the caller's edge texts must stay alive until it returns. The diagnostic
 * functions take a finished result and only format or print its totals, so they never affect the
 * walk.
 */
#include "commands/trace_walk.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/edge.hpp"
#include "records/trace_result.hpp"
#include "util/utf8.hpp"

namespace tes {

std::vector<TraceEdge> trace_edges(std::span<const TesEdge> edges) {
  std::vector<TraceEdge> out;
  out.reserve(edges.size());
  for (const TesEdge& edge : edges) out.push_back({edge.id, edge.source_id, edge.target_id});
  return out;
}

TraceResult trace_graph(std::string_view seed_id, std::span<const TraceEdge> edges, TraceDirection direction) {
  struct Step {
    std::string_view next;
    std::string_view edge;
  };
  // Grouping steps by their starting node means each dequeued node looks at its own edges only,
  // not at the whole list.
  std::unordered_map<std::string_view, std::vector<Step>> adjacency;
  adjacency.reserve(edges.size());
  for (const TraceEdge& edge : edges) {
    const bool down = direction == TraceDirection::Downstream;
    // Upstream swaps the two ends: an edge A to B is stored under B with A as its next node.
    const std::string_view from = down ? edge.source_id : edge.target_id;
    const std::string_view to = down ? edge.target_id : edge.source_id;
    adjacency[from].push_back({to, edge.id});
  }

  // The seed counts as visited at hop 0, so a cycle leading back to it neither queues it again nor
  // changes its hop.
  std::unordered_map<std::string_view, std::uint32_t> visited{{seed_id, 0}};
  std::unordered_set<std::string_view> recorded;
  std::deque<std::string_view> queue{seed_id};
  std::uint32_t max_hop = 0;
  while (!queue.empty()) {
    const std::string_view node = queue.front();
    queue.pop_front();
    const auto steps = adjacency.find(node);
    if (steps == adjacency.end()) continue;
    const std::uint32_t next_hop = visited.at(node) + 1;
    for (const Step& step : steps->second) {
      // Recorded before the visited test, so edges to nodes already reached count too: with A-B,
      // A-C and B-C from A, C keeps hop 1 but all three edges are listed.
      recorded.insert(step.edge);
      if (!visited.emplace(step.next, next_hop).second) continue;
      queue.push_back(step.next);
      max_hop = std::max(max_hop, next_hop);
    }
  }

  TraceResult result;
  result.seed_id = std::string(seed_id);
  result.direction = direction;
  result.nodes.reserve(visited.size());
  for (const auto& [id, hop] : visited) result.nodes.push_back({std::string(id), hop});
  // std::string compares char by char as unsigned bytes: a prefix sorts first.
  std::ranges::sort(result.nodes, [](const TracedNode& a, const TracedNode& b) {
    return std::tie(a.hop, a.id) < std::tie(b.hop, b.id);
  });
  result.edge_ids.assign(recorded.begin(), recorded.end());
  std::ranges::sort(result.edge_ids);
  // The seed is always among the nodes, so this cannot wrap below zero; a seed without edges gives
  // 0.
  result.reached_count = result.nodes.size() - 1;
  result.max_hop = max_hop;
  return result;
}

bool trace_debug_enabled() {
  const char* flag = std::getenv("TESSARIN_DEBUG");
  return flag != nullptr && is_utf8(flag);
}

std::optional<std::string> trace_diagnostic_line(std::string_view seed_id, std::string_view direction_text,
                                                 const TraceResult& result) {
  if (!trace_debug_enabled()) return std::nullopt;
  std::string line = "[trace] seed=";
  line += seed_id;
  line += " dir=";
  line += direction_text;
  line += " reached=" + std::to_string(result.reached_count);
  line += " maxHop=" + std::to_string(result.max_hop);
  line += '\n';
  return line;
}

void write_trace_diagnostic(std::string_view seed_id, std::string_view direction_text, const TraceResult& result) {
  if (auto line = trace_diagnostic_line(seed_id, direction_text, result)) {
    std::fwrite(line->data(), 1, line->size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace tes
