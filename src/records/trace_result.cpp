/*
 * Translates a trace direction to and from its JSON word and defines the tables of the trace
 * answer. Both ways of reading, from a text stream and from a parsed value, go through the same
 * word lookup and the same error wording, so they accept and refuse the same words.
 */
#include "records/trace_result.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "json/reader.hpp"
#include "json/value.hpp"
#include "records/field_table.hpp"

namespace tes {

// Tests for Upstream alone; a value added to the enum would come out as "downstream" until it is
// handled here.
std::string_view trace_direction_text(TraceDirection direction) {
  return direction == TraceDirection::Upstream ? "upstream" : "downstream";
}

// Matches exact bytes, so "Upstream" or a word with a trailing space gives nullopt.
std::optional<TraceDirection> trace_direction_from_text(std::string_view text) {
  if (text == "downstream") return TraceDirection::Downstream;
  if (text == "upstream") return TraceDirection::Upstream;
  return std::nullopt;
}

namespace {

// For "sideways" this gives: unknown variant `sideways`, expected `downstream` or `upstream`.
std::string unknown_direction(std::string_view text) {
  return "unknown variant `" + std::string(text) + "`, expected `downstream` or `upstream`";
}

}  // namespace

bool records::Codec<TraceDirection>::read(json::Reader& r, TraceDirection& out) {
  std::string text;
  if (!r.read_string(text)) return false;
  auto direction = trace_direction_from_text(text);
  // out is assigned only after this check, so an unknown word leaves the caller's value as it was.
  if (!direction) return r.data_error(unknown_direction(text));
  out = *direction;
  return true;
}

bool records::Codec<TraceDirection>::from_value(const json::Value& v, TraceDirection& out, std::string& error) {
  std::string text;
  // On a value that is not a string, the helper's error is passed on and no direction is looked
  // up.
  if (!detail::string_from_value(v, text, error)) return false;
  auto direction = trace_direction_from_text(text);
  if (!direction) {
    error = unknown_direction(text);
    return false;
  }
  out = *direction;
  return true;
}

TES_RECORD_TABLE(TracedNode, req("id", &R::id), req("hop", &R::hop));

TES_RECORD_TABLE(TraceResult, req("seedId", &R::seed_id), req("direction", &R::direction), req("nodes", &R::nodes),
                 req("edgeIds", &R::edge_ids), req("reachedCount", &R::reached_count), req("maxHop", &R::max_hop));

}  // namespace tes
