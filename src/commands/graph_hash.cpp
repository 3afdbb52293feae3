#include "commands/graph_hash.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/write.hpp"
#include "util/siphash.hpp"

namespace tes {

namespace {

json::Value* member(json::Value& object, std::string_view key) {
  if (auto* members = object.as_object())
    for (auto& [k, v] : *members)
      if (k == key) return &v;
  return nullptr;
}

void erase_member(json::Value& object, std::string_view key) {
  if (auto* members = object.as_object())
    std::erase_if(*members, [&](const json::Member& m) { return m.first == key; });
}

// Stable sort by compact text; each text is written once.
void sort_by_text(json::Array& items) {
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const auto& item : items) texts.push_back(json::to_compact(item));
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
  json::Array sorted;
  sorted.reserve(items.size());
  for (std::size_t i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

// Sub-record ids are made afresh on import, so they do not count; neither does their order.
void canonicalise_record_list(json::Array& records) {
  for (json::Value& record : records) {
    if (!record.as_object()) continue;
    for (std::string_view list_key : {"paramValues", "links", "media"}) {
      json::Value* list = member(record, list_key);
      if (!list || !list->as_array()) continue;
      for (json::Value& entry : *list->as_array())
        for (std::string_view id_key : {"id", "nodeId", "edgeId"}) erase_member(entry, id_key);
      sort_by_text(*list->as_array());
    }
  }
  sort_by_text(records);
}

}  // namespace

bool compare_json_by_text(const json::Value& a, const json::Value& b) {
  // std::string compares as unsigned bytes (char_traits<char>::lt), a prefix first.
  return json::to_hash_text(a) < json::to_hash_text(b);
}

std::uint64_t graph_content_hash(const GraphExport& graph) {
  json::Value value = records::to_hash_value(graph);  // objects ordered by key
  if (value.as_object()) {
    erase_member(value, "exportedAt");
    for (std::string_view key : {"nodes", "edges", "regions"})
      if (json::Value* list = member(value, key); list && list->as_array()) canonicalise_record_list(*list->as_array());
  }
  SipHasher hasher = content_hasher();
  hasher.write_str(json::to_compact(value));
  return hasher.finish();
}

}  // namespace tes
