#include "commands/graph_hash.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Compact texts written one after another into buffers of bounded size, then put in byte
// order. A buffer is not grown once it is nearly full: the next text starts a new one (each
// twice the last, up to a bound), so that the texts are not copied again as more are written.
class SortedTexts {
 public:
  // The writer of the next text; each text is a whole value of its own.
  json::Writer& next() {
    if (buffers_.empty() || buffers_.back().size() > room_ - room_ / 4) {
      room_ = buffers_.empty() ? kFirstRoom : std::min(kMostRoom, 2 * room_);
      buffers_.emplace_back().reserve(room_);
      writer_.emplace(buffers_.back());
    }
    starts_.push_back({buffers_.size() - 1, buffers_.back().size()});
    return *writer_;
  }

  // Writes the texts as one array, in byte order (stable: equal texts keep their order).
  void write_array(json::Writer& w) {
    w.begin_array();
    for (std::string_view text : sorted()) w.raw(text);
    w.end_array();
  }

  // The same array's text fed to the hasher straight from the texts' buffers.
  void hash_array(SipHasher& hasher) {
    hasher.write(std::string_view("["));
    bool first = true;
    for (std::string_view text : sorted()) {
      if (!std::exchange(first, false)) hasher.write(std::string_view(","));
      hasher.write(text);
    }
    hasher.write(std::string_view("]"));
  }

 private:
  static constexpr std::size_t kFirstRoom = 4uz * 1024;
  static constexpr std::size_t kMostRoom = 256uz * 1024;

  // Where a text starts: its buffer, and its offset there. It ends where the next one starts
  // in the same buffer, or at the buffer's end.
  struct Start {
    std::size_t buffer;
    std::size_t at;
  };

  std::vector<std::string_view> sorted() {
    const std::size_t n = starts_.size();
    std::vector<std::string_view> texts;
    texts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Start s = starts_[i];
      const std::string& buffer = buffers_[s.buffer];
      const std::size_t end = i + 1 < n && starts_[i + 1].buffer == s.buffer ? starts_[i + 1].at : buffer.size();
      texts.emplace_back(buffer.data() + s.at, end - s.at);
    }
    std::stable_sort(texts.begin(), texts.end());
    return texts;
  }

  std::deque<std::string> buffers_;  // a deque: adding one moves none of the others
  std::size_t room_ = 0;             // of the last buffer
  std::vector<Start> starts_;
  std::optional<json::Writer> writer_;
};

// Sub-record ids are made afresh on import, so they do not count; neither does their order.
template <class Sub>
std::uint64_t sub_record_skip() {
  static const std::uint64_t skip = Sub::table().fields_named({"id", "nodeId", "edgeId"});
  return skip;
}

template <class Sub>
void write_sub_list(json::Writer& w, const std::vector<Sub>& list) {
  const std::uint64_t skip = sub_record_skip<Sub>();
  // Most lists hold none or one: those need no sorting.
  if (list.size() < 2) {
    w.begin_array();
    if (!list.empty()) records::detail::write_record_hash(w, Sub::table(), list.data(), skip);
    w.end_array();
    return;
  }
  SortedTexts texts;
  for (const Sub& entry : list) records::detail::write_record_hash(texts.next(), Sub::table(), &entry, skip);
  texts.write_array(w);
}

// Which of a record's fields hold sub-record lists, and the writer of those lists.
template <class R>
struct SubLists {
  std::uint64_t fields = 0;  // bit i for field i
  void (*write)(json::Writer&, std::string_view key, const R& record) = nullptr;
};

// A record of the graph in the hash form (compact text), its sub-record lists canonical.
template <class R>
void write_record(json::Writer& w, const R& record, const SubLists<R>& sub_lists) {
  const records::TableInfo& table = R::table();
  w.begin_object();
  for (std::uint8_t i : table.hash_order) {
    w.compact_member(table.compact_openings[i]);
    const records::FieldDef& f = table.fields[i];
    if (sub_lists.fields >> i & 1) sub_lists.write(w, f.key, record);
    else f.write_hash(w, f, &record);
  }
  w.end_object();
}

// Feeds the hasher whatever the writer has written once the buffer holds a good piece.
constexpr std::size_t kHashPiece = 64uz * 1024;

void feed(SipHasher& hasher, std::string& buffer, std::size_t at_least) {
  if (buffer.size() < at_least) return;
  hasher.write(std::string_view(buffer));
  buffer.clear();
}

// A record list, canonical, fed to the hasher after what `w` has written so far into `buffer`.
template <class R>
void hash_record_list(SipHasher& hasher, json::Writer& w, std::string& buffer, const std::vector<R>& list,
                      const SubLists<R>& sub_lists) {
  SortedTexts texts;
  for (const R& record : list) write_record(texts.next(), record, sub_lists);
  feed(hasher, buffer, 0);
  texts.hash_array(hasher);
  w.raw({});  // the writer goes on after the list as after a value of its own
}

void node_sub_list(json::Writer& w, std::string_view key, const TesNode& node) {
  if (key == "paramValues") write_sub_list(w, node.param_values);
  else if (key == "links") write_sub_list(w, node.links);
  else write_sub_list(w, node.media);
}

void edge_sub_list(json::Writer& w, std::string_view, const TesEdge& edge) { write_sub_list(w, edge.param_values); }

const SubLists<TesNode>& node_sub_lists() {
  static const SubLists<TesNode> lists{TesNode::table().fields_named({"paramValues", "links", "media"}), node_sub_list};
  return lists;
}

const SubLists<TesEdge>& edge_sub_lists() {
  static const SubLists<TesEdge> lists{TesEdge::table().fields_named({"paramValues"}), edge_sub_list};
  return lists;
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
    if (f.key == "nodes") hash_record_list(hasher, w, buffer, graph.nodes, node_sub_lists());
    else if (f.key == "edges") hash_record_list(hasher, w, buffer, graph.edges, edge_sub_lists());
    else if (f.key == "regions") hash_record_list(hasher, w, buffer, graph.regions, SubLists<TesRegion>{});
    else f.write_hash(w, f, &graph);
    feed(hasher, buffer, kHashPiece);
  }
  w.end_object();
  feed(hasher, buffer, 0);
  hasher.write_u8(0xFF);  // the end of a text, as write_str gives it
  return hasher.finish();
}

}  // namespace tes
