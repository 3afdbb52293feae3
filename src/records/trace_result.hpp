/*
 * Holds the result of a trace: the seed, the direction, the nodes reached with their hop, and the
 * edges. The codec at the end teaches the field tables to treat the direction as a word, which the
 * direction entry of TraceResult depends on.
 */
#pragma once
// The answer of the impact trace; written only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/field_table.hpp"

namespace tes {

// The numeric values never reach JSON, so the order here can change without altering the written
// form.
enum class TraceDirection { Downstream, Upstream };

// "downstream" or "upstream".
std::string_view trace_direction_text(TraceDirection direction);
// The inverse of the function above for both directions; any other text gives nullopt.
std::optional<TraceDirection> trace_direction_from_text(std::string_view text);

struct TracedNode {
  std::string id;
  std::uint32_t hop = 0;
  static const records::Table<TracedNode>& table();
  friend bool operator==(const TracedNode&, const TracedNode&) = default;
};

// Counts and maxima are plain members that nothing here derives from nodes, so whoever fills the
// list must set them to match.
struct TraceResult {
  std::string seed_id;
  TraceDirection direction = TraceDirection::Downstream;
  std::vector<TracedNode> nodes;
  std::vector<std::string> edge_ids;
  std::uint64_t reached_count = 0;
  std::uint32_t max_hop = 0;
  static const records::Table<TraceResult>& table();
  friend bool operator==(const TraceResult&, const TraceResult&) = default;
};

}  // namespace tes

namespace tes::records {

// A direction is a JSON string, never a number.
template <>
struct Codec<TraceDirection> {
  static std::string_view expected() { return "a string"; }
  static bool read(json::Reader& r, TraceDirection& out);
  static bool from_value(const json::Value& v, TraceDirection& out, std::string& error);
  // Shares its wording with to_value, so the text form and the value form of an answer cannot
  // drift apart.
  static void write(json::Writer& w, TraceDirection v) { w.string(trace_direction_text(v)); }
  static json::Value to_value(TraceDirection v) { return json::Value(trace_direction_text(v)); }
};

}  // namespace tes::records
