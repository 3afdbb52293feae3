#include "commands/graph_hash.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "json/write.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/graph_export.hpp"
#include "records/node.hpp"
#include "records/region.hpp"
#include "util/siphash.hpp"

namespace tes {

namespace {

// Compact texts written one after another into one buffer, then put in byte order.
class SortedTexts {
 public:
  // The writer of the next text; each text is a whole value of its own.
  json::Writer& next() {
    starts_.push_back(buffer_.size());
    return writer_;
  }

  // Writes the texts as one array, in byte order (stable: equal texts keep their order).
  void write_array(json::Writer& w) {
    starts_.push_back(buffer_.size());
    const std::size_t n = starts_.size() - 1;
    std::vector<std::string_view> texts;
    texts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) texts.emplace_back(buffer_.data() + starts_[i], starts_[i + 1] - starts_[i]);
    std::stable_sort(texts.begin(), texts.end());
    w.begin_array();
    for (std::string_view text : texts) w.raw(text);
    w.end_array();
  }

 private:
  std::string buffer_;
  std::vector<std::size_t> starts_;
  json::Writer writer_{buffer_};
};

// Sub-record ids are made afresh on import, so they do not count; neither does their order.
template <class Sub>
void write_sub_list(json::Writer& w, const std::vector<Sub>& list) {
  // Most lists hold none or one: those need no sorting.
  if (list.size() < 2) {
    w.begin_array();
    if (!list.empty()) records::detail::write_record_hash(w, Sub::table(), list.data(), {"id", "nodeId", "edgeId"});
    w.end_array();
    return;
  }
  SortedTexts texts;
  for (const Sub& entry : list)
    records::detail::write_record_hash(texts.next(), Sub::table(), &entry, {"id", "nodeId", "edgeId"});
  texts.write_array(w);
}

// A record of the graph in the hash form, its sub-record lists canonical.
template <class R, class SubLists>
void write_record(json::Writer& w, const R& record, SubLists sub_lists) {
  const records::TableInfo& table = R::table();
  w.begin_object();
  for (std::uint8_t i : table.hash_order) {
    const records::FieldDef& f = table.fields[i];
    w.key(f.key);
    if (!sub_lists(w, f.key, record)) f.ops->write_hash(w, f.at(&record));
  }
  w.end_object();
}

template <class R, class SubLists>
void write_record_list(json::Writer& w, const std::vector<R>& list, SubLists sub_lists) {
  SortedTexts texts;
  for (const R& record : list) write_record(texts.next(), record, sub_lists);
  texts.write_array(w);
}

bool node_sub_list(json::Writer& w, std::string_view key, const TesNode& node) {
  if (key == "paramValues") write_sub_list(w, node.param_values);
  else if (key == "links") write_sub_list(w, node.links);
  else if (key == "media") write_sub_list(w, node.media);
  else return false;
  return true;
}

bool edge_sub_list(json::Writer& w, std::string_view key, const TesEdge& edge) {
  if (key != "paramValues") return false;
  write_sub_list(w, edge.param_values);
  return true;
}

bool no_sub_list(json::Writer&, std::string_view, const TesRegion&) { return false; }

// Feeds the hasher whatever the writer has written once the buffer holds a good piece.
constexpr std::size_t kHashPiece = 64uz * 1024;

void feed(SipHasher& hasher, std::string& buffer, std::size_t at_least) {
  if (buffer.size() < at_least) return;
  hasher.write(std::string_view(buffer));
  buffer.clear();
}

}  // namespace

bool compare_json_by_text(const json::Value& a, const json::Value& b) {
  // std::string compares as unsigned bytes (char_traits<char>::lt), a prefix first.
  return json::to_hash_text(a) < json::to_hash_text(b);
}

std::uint64_t graph_content_hash(const GraphExport& graph) {
  // The compact text of the hash form without the export time, each record list in byte order
  // of its records' texts, hashed as one text as it is written.
  SipHasher hasher = content_hasher();
  std::string buffer;
  json::Writer w(buffer);
  const records::TableInfo& table = GraphExport::table();
  w.begin_object();
  for (std::uint8_t i : table.hash_order) {
    const records::FieldDef& f = table.fields[i];
    if (f.key == "exportedAt") continue;
    w.key(f.key);
    if (f.key == "nodes") write_record_list(w, graph.nodes, node_sub_list);
    else if (f.key == "edges") write_record_list(w, graph.edges, edge_sub_list);
    else if (f.key == "regions") write_record_list(w, graph.regions, no_sub_list);
    else f.ops->write_hash(w, f.at(&graph));
    feed(hasher, buffer, kHashPiece);
  }
  w.end_object();
  feed(hasher, buffer, 0);
  hasher.write_u8(0xFF);  // the end of a text, as write_str gives it
  return hasher.finish();
}

}  // namespace tes
