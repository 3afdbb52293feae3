#include "commands/graph_hash.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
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

// A text with the number that stands for eight of its bytes.
struct KeyedText {
  std::uint64_t key;
  std::string_view text;
};

// The eight bytes of `text` from `at` as one number that compares as they do (unsigned, the
// first byte highest). Bytes past the end count as zero: JSON text holds no zero byte, so a
// text that ends there sorts before every longer one.
std::uint64_t key_at(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  if (at < text.size()) std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
  if constexpr (std::endian::native == std::endian::little) word = std::byteswap(word);
  return word;
}

// Asks for the bytes from `at` of a text some way after the `n`th to be brought into the cache:
// the texts lie apart in memory, and going through them would otherwise wait on each in turn.
void prefetch_ahead(std::span<const KeyedText> texts, std::size_t n, std::size_t at) {
  constexpr std::size_t kAhead = 16;
  if (n + kAhead < texts.size() && at < texts[n + kAhead].text.size())
    __builtin_prefetch(texts[n + kAhead].text.data() + at);
}

// Where, from `at` and before `limit` (at most the shorter length), texts `a` and `b` first
// differ; `limit` when they do not.
std::size_t parting_at(std::string_view a, std::string_view b, std::size_t at, std::size_t limit) {
  std::size_t i = at;
  for (; i + 8 <= limit; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x == y) continue;
    if constexpr (std::endian::native == std::endian::little)
      return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
    else return i + static_cast<std::size_t>(std::countl_zero(x ^ y)) / 8;
  }
  while (i < limit && a[i] == b[i]) ++i;
  return i;
}

// How many bytes, from `at`, every text of `texts` has in common with the first one.
std::size_t shared_from(std::span<const KeyedText> texts, std::size_t at) {
  const std::string_view first = texts.front().text;
  std::size_t end = first.size();
  for (std::size_t n = 1; n < texts.size() && end > at; ++n) {
    prefetch_ahead(texts, n, at);
    end = parting_at(first, texts[n].text, at, std::min(end, texts[n].text.size()));
  }
  return end;
}

// Deeper than this, a run of texts is ordered by plain comparison of its remaining bytes.
constexpr int kMostKeyRounds = 32;
// Fewer texts than this are ordered by comparing their numbers, more by their numbers' bytes.
constexpr std::size_t kFewestByBytes = 256;

// Orders `texts` by their numbers, a byte of the number at a time from the lowest (each pass
// keeps the order of the one before), leaving out the bytes that are the same in all: no
// comparison whose outcome the processor has to guess, which a sort of thousands of texts
// mostly does.
void sort_by_key_bytes(std::span<KeyedText> texts, std::vector<KeyedText>& spare) {
  std::array<std::array<std::uint32_t, 256>, 8> counts{};
  for (const KeyedText& k : texts)
    for (std::size_t b = 0; b < 8; ++b) ++counts[b][k.key >> (8 * b) & 0xFF];
  spare.resize(texts.size());
  KeyedText* from = texts.data();
  KeyedText* to = spare.data();
  for (std::size_t b = 0; b < 8; ++b) {
    std::array<std::uint32_t, 256>& at = counts[b];
    if (at[from[0].key >> (8 * b) & 0xFF] == texts.size()) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t& c : at) sum += std::exchange(c, sum);
    for (std::size_t i = 0; i < texts.size(); ++i) to[at[from[i].key >> (8 * b) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != texts.data()) std::copy(from, from + texts.size(), texts.data());
}

// Puts `texts`, equal in their first `at` bytes, in byte order (unsigned bytes, a prefix
// first). The bytes they all share are stepped over, the next eight compared as one number, and
// each run of equal numbers ordered on from there: record texts open alike
// ({"color":"#3366ff","confidence":...), and a comparison byte by byte would go over that
// opening every time. Equal texts are the same text, so their order among themselves does not
// matter.
void sort_texts(std::span<KeyedText> texts, std::vector<KeyedText>& spare, std::size_t at, int round = 0);

// The same, the texts' numbers already standing for their bytes from `at`.
void sort_keyed_texts(std::span<KeyedText> texts, std::vector<KeyedText>& spare, std::size_t at, int round) {
  if (texts.size() >= kFewestByBytes) sort_by_key_bytes(texts, spare);
  else std::sort(texts.begin(), texts.end(), [](const KeyedText& a, const KeyedText& b) { return a.key < b.key; });
  for (std::size_t i = 0; i < texts.size();) {
    std::size_t j = i + 1;
    while (j < texts.size() && texts[j].key == texts[i].key) ++j;
    // A last byte of zero: the texts of the run end within these eight bytes, all alike.
    if (j - i > 1 && (texts[i].key & 0xFF) != 0) sort_texts(texts.subspan(i, j - i), spare, at + 8, round + 1);
    i = j;
  }
}

void sort_texts(std::span<KeyedText> texts, std::vector<KeyedText>& spare, std::size_t at, int round) {
  if (texts.size() < 2) return;
  at = shared_from(texts, at);
  if (round == kMostKeyRounds) {
    std::sort(texts.begin(), texts.end(),
              [at](const KeyedText& a, const KeyedText& b) { return a.text.substr(at) < b.text.substr(at); });
    return;
  }
  for (std::size_t n = 0; n < texts.size(); ++n) {
    prefetch_ahead(texts, n, at);
    texts[n].key = key_at(texts[n].text, at);
  }
  sort_keyed_texts(texts, spare, at, round);
}

// Compact texts written one after another into buffers of bounded size, then put in byte
// order. A buffer is not grown once it is nearly full: the next text starts a new one (each
// twice the last, up to a bound), so that the texts are not copied again as more are written.
// Each text is preceded by a comma in its buffer, so that an array's element goes to the hasher
// with its separator in one piece.
class SortedTexts {
 public:
  // The writer of the next text; each text is a whole value of its own.
  json::Writer& next() {
    if (open_) finish_last();
    open_ = true;
    if (buffers_.empty() || buffers_.back().size() > room_ - room_ / 4) {
      room_ = buffers_.empty() ? kFirstRoom : std::min(kMostRoom, 2 * room_);
      buffers_.emplace_back().reserve(room_);
      writer_.emplace(buffers_.back());
    }
    buffers_.back().push_back(',');
    starts_.push_back({buffers_.size() - 1, buffers_.back().size()});
    return *writer_;
  }

  // Forgets the texts, keeping the first buffer for the next ones (a scratch reused for many
  // short lists makes no allocation per list).
  void clear() {
    starts_.clear();
    open_ = false;
    if (buffers_.empty()) return;
    if (buffers_.size() > 1) {
      buffers_.resize(1);
      room_ = buffers_.front().capacity();
      writer_.emplace(buffers_.front());
    }
    buffers_.front().clear();
  }

  // Writes the texts as one array, in byte order.
  void write_array(json::Writer& w) {
    w.begin_array();
    for (const KeyedText& k : sorted()) w.raw(k.text);
    w.end_array();
  }

  // The same array's text fed to the hasher straight from the texts' buffers. Texts that follow
  // each other in a buffer as in the order (a list that came sorted) go as one piece.
  void hash_array(SipHasher& hasher) {
    const std::vector<KeyedText> texts = sorted();
    hasher.write(std::string_view("["));
    const char* begin = nullptr;
    const char* end = nullptr;
    for (std::size_t n = 0; n < texts.size(); ++n) {
      // The whole of a text a few ahead is asked for: in their order the texts lie far apart in
      // memory, and each would otherwise be waited for line by line.
      if (n + 4 < texts.size()) {
        const std::string_view ahead = texts[n + 4].text;
        for (std::size_t at = 0; at < ahead.size(); at += 64) __builtin_prefetch(ahead.data() + at);
      }
      // The comma before every element but the first.
      const std::string_view text = texts[n].text;
      const char* from = n == 0 ? text.data() : text.data() - 1;
      if (from != end) {
        if (begin) hasher.write(std::string_view(begin, end));
        begin = from;
      }
      end = text.data() + text.size();
    }
    if (begin) hasher.write(std::string_view(begin, end));
    hasher.write(std::string_view("]"));
  }

 private:
  static constexpr std::size_t kFirstRoom = 4uz * 1024;
  static constexpr std::size_t kMostRoom = 256uz * 1024;

  // Where a text starts: its buffer, and its offset there, after its comma. It ends at the next
  // one's comma in the same buffer, or at the buffer's end. Taken when the text is done, while
  // it is still in the cache: how far it agrees with the first text, and its eight bytes from
  // there, from which its number for the first round of sorting follows without reading it again.
  struct Start {
    std::size_t buffer;
    std::size_t at;
    std::size_t shared = 0;
    std::uint64_t own = 0;
  };

  std::string_view text_of(const Start& s, std::size_t size) const { return {buffers_[s.buffer].data() + s.at, size}; }

  // The last text is done: it ends at its buffer's end.
  void finish_last() {
    open_ = false;
    Start& s = starts_.back();
    const std::string_view text = text_of(s, buffers_[s.buffer].size() - s.at);
    if (starts_.size() == 1) {
      first_size_ = text.size();
      return;
    }
    const std::string_view first = text_of(starts_.front(), first_size_);
    s.shared = parting_at(first, text, 0, std::min(first.size(), text.size()));
    s.own = key_at(text, s.shared);
  }

  std::vector<KeyedText> sorted() {
    if (open_) finish_last();
    const std::size_t n = starts_.size();
    std::vector<KeyedText> texts;
    texts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Start s = starts_[i];
      const std::string& buffer = buffers_[s.buffer];
      const std::size_t end = i + 1 < n && starts_[i + 1].buffer == s.buffer ? starts_[i + 1].at - 1 : buffer.size();
      texts.push_back({0, std::string_view(buffer.data() + s.at, end - s.at)});
    }
    if (n < 2) return texts;
    // The first round's numbers from what was taken as each text was done: the bytes from where
    // the texts first part, the first text's where a text agrees with it that far.
    std::size_t at = starts_[1].shared;
    for (std::size_t i = 2; i < n; ++i) at = std::min(at, starts_[i].shared);
    const std::uint64_t first = key_at(texts[0].text, at);
    texts[0].key = first;
    for (std::size_t i = 1; i < n; ++i) {
      const std::size_t agree = starts_[i].shared - at;  // bytes of the first text's in the number
      if (agree >= 8) texts[i].key = first;
      else if (agree == 0) texts[i].key = starts_[i].own;
      else texts[i].key = (first & ~std::uint64_t{0} << (64 - 8 * agree)) | starts_[i].own >> (8 * agree);
    }
    std::vector<KeyedText> spare;
    sort_keyed_texts(texts, spare, at, 0);
    return texts;
  }

  std::deque<std::string> buffers_;  // a deque: adding one moves none of the others
  std::size_t room_ = 0;             // of the last buffer
  std::vector<Start> starts_;
  bool open_ = false;           // the last text is still being written
  std::size_t first_size_ = 0;  // of the first text, once done
  std::optional<json::Writer> writer_;
};

// Sub-record ids are made afresh on import, so they do not count; neither does their order.
template <class Sub>
std::uint64_t sub_record_skip() {
  static const std::uint64_t skip = Sub::table().fields_named({"id", "nodeId", "edgeId"});
  return skip;
}

template <class Sub>
void write_sub_list(json::Writer& w, const std::vector<Sub>& list, SortedTexts& scratch) {
  const std::uint64_t skip = sub_record_skip<Sub>();
  // Most lists hold none or one: those need no sorting.
  if (list.size() < 2) {
    w.begin_array();
    if (!list.empty()) records::detail::write_record_hash(w, Sub::table(), list.data(), skip);
    w.end_array();
    return;
  }
  scratch.clear();
  for (const Sub& entry : list) records::detail::write_record_hash(scratch.next(), Sub::table(), &entry, skip);
  scratch.write_array(w);
}

// Which of a record's fields hold sub-record lists, and the writer of those lists.
template <class R>
struct SubLists {
  std::uint64_t fields = 0;  // bit i for field i
  void (*write)(json::Writer&, std::string_view key, const R& record, SortedTexts& scratch) = nullptr;
};

// A record of the graph in the hash form (compact text), its sub-record lists canonical.
template <class R>
void write_record(json::Writer& w, const R& record, const SubLists<R>& sub_lists, SortedTexts& scratch) {
  const records::TableInfo& table = R::table();
  w.begin_object();
  for (std::uint8_t i : table.hash_order) {
    w.compact_member(table.compact_openings[i]);
    const records::FieldDef& f = table.fields[i];
    if (sub_lists.fields >> i & 1) sub_lists.write(w, f.key, record, scratch);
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
  SortedTexts texts, scratch;
  for (const R& record : list) write_record(texts.next(), record, sub_lists, scratch);
  feed(hasher, buffer, 0);
  texts.hash_array(hasher);
  w.raw({});  // the writer goes on after the list as after a value of its own
}

void node_sub_list(json::Writer& w, std::string_view key, const TesNode& node, SortedTexts& scratch) {
  if (key == "paramValues") write_sub_list(w, node.param_values, scratch);
  else if (key == "links") write_sub_list(w, node.links, scratch);
  else write_sub_list(w, node.media, scratch);
}

void edge_sub_list(json::Writer& w, std::string_view, const TesEdge& edge, SortedTexts& scratch) {
  write_sub_list(w, edge.param_values, scratch);
}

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
