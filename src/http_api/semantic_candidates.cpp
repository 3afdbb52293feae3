#include "http_api/semantic_candidates.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "embeddings/embeddings.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

// Two plain scans instead of a join, which would look each node's row up in the stored
// vectors' index and table: the stored rows of the model in their table's order, then the
// nodes, matched by id.
constexpr std::string_view kStoredQuery = "SELECT node_id, src_hash, vec FROM node_embeddings WHERE model = ?1";
constexpr std::string_view kNodeQuery = "SELECT id, title, COALESCE(description,'') FROM nodes";

constexpr std::size_t kLanes = SearchVectors::kLanes;

// Writes `count` vectors of `length` floats, laid one after another at `from`, into lanes
// `lane`, `lane` + 1, … of a block; a whole block four elements of four vectors at a time.
void write_lanes(float* block, std::size_t length, std::size_t lane, const float* from, std::size_t count) {
  std::size_t k = 0;
#if defined(__SSE2__) || defined(_M_X64)
  if (lane == 0 && count == kLanes) {
    for (; k + 4 <= length; k += 4) {
      for (std::size_t j = 0; j < kLanes; j += 4) {
        __m128 r0 = _mm_loadu_ps(from + j * length + k);
        __m128 r1 = _mm_loadu_ps(from + (j + 1) * length + k);
        __m128 r2 = _mm_loadu_ps(from + (j + 2) * length + k);
        __m128 r3 = _mm_loadu_ps(from + (j + 3) * length + k);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(block + k * kLanes + j, r0);
        _mm_storeu_ps(block + (k + 1) * kLanes + j, r1);
        _mm_storeu_ps(block + (k + 2) * kLanes + j, r2);
        _mm_storeu_ps(block + (k + 3) * kLanes + j, r3);
      }
    }
  }
#endif
  for (; k < length; ++k)
    for (std::size_t j = 0; j < count; ++j) block[k * kLanes + lane + j] = from[j * length + k];
}

// A stored row of the model, its vector decoded; an unreadable one leaves its node out.
struct StoredRow {
  std::string node_id;
  std::optional<std::string> src_hash;
  std::optional<VectorSlot> vec;
  bool readable = false;
};

// The model's stored rows in their table's order, found by node id: the next row when the
// nodes come in the same order (as they usually do), else through an index made once.
class StoredRows {
 public:
  // Reads the rows, their vectors into `vectors`; false when a step fails. A row whose node
  // id is not text (NULL, a BLOB) matches no node and is passed over.
  bool read(db::Statement& stmt, SearchVectors& vectors);
  // The row of the node, or null.
  StoredRow* find(std::string_view node_id);

 private:
  std::vector<StoredRow> rows_;
  std::size_t next_ = 0;
  std::unordered_map<std::string_view, std::size_t> by_id_;
};

// The readable columns of a stored row, the vector decoded once the hash has been read.
Status read_stored_row(const db::Statement& row, SearchVectors::Batch& vectors, StoredRow& stored) {
  stored.node_id = TRY(row.get<std::string_view>(0));
  stored.src_hash = TRY(db::opt_text_at(row, 1));
  auto blob = TRY(row.get<std::optional<std::span<const std::uint8_t>>>(2));
  if (blob) stored.vec = vectors.add_blob(*blob);
  return {};
}

bool StoredRows::read(db::Statement& stmt, SearchVectors& vectors) {
  SearchVectors::Batch batch(vectors);
  while (true) {
    auto more = stmt.step();
    if (!more) return false;
    if (!*more) return true;
    if (stmt.column_type(0) != SQLITE_TEXT) continue;
    StoredRow& stored = rows_.emplace_back();
    stored.readable = static_cast<bool>(read_stored_row(stmt, batch, stored));
  }
}

StoredRow* StoredRows::find(std::string_view node_id) {
  if (next_ < rows_.size() && rows_[next_].node_id == node_id) return &rows_[next_++];
  if (by_id_.empty())
    for (std::size_t i = 0; i < rows_.size(); ++i) by_id_.emplace(rows_[i].node_id, i);
  auto found = by_id_.find(node_id);
  return found == by_id_.end() ? nullptr : &rows_[found->second];
}

// One node's row with its stored row when there is one; none when either cannot be read.
Result<EmbeddingCandidate> map_candidate_row(const db::Statement& row, StoredRows& stored) {
  EmbeddingCandidate c;
  c.id = TRY(db::text_at(row, 0));
  c.title = TRY(db::text_at(row, 1));
  c.description = TRY(db::text_at(row, 2));
  if (StoredRow* found = stored.find(c.id)) {
    if (!found->readable) return fail("unreadable stored row");
    c.src_hash = std::move(found->src_hash);
    c.vec = found->vec;
  }
  return c;
}

}  // namespace

VectorSlot SearchVectors::take_slot(std::size_t length) {
  auto shelf = std::ranges::find(shelves_, length, &Shelf::length);
  if (shelf == shelves_.end()) {
    shelf = shelves_.insert(shelves_.end(), Shelf{.length = length});
    shelf->lanes.reserve((expected_ + kLanes - 1) / kLanes * kLanes * length);
  }
  // A new block, written when its vectors are.
  if (shelf->count % kLanes == 0) shelf->lanes.resize(shelf->lanes.size() + length * kLanes);
  return {static_cast<std::uint32_t>(shelf - shelves_.begin()), static_cast<std::uint32_t>(shelf->count++)};
}

template <class Copy>
VectorSlot SearchVectors::Batch::add_with(std::size_t length, Copy copy) {
  const VectorSlot slot = vectors_.take_slot(length);
  auto aside = std::ranges::find(aside_, slot.shelf, &Aside::shelf);
  if (aside == aside_.end()) aside = aside_.insert(aside_.end(), Aside{.shelf = slot.shelf, .first = slot.index});
  if (aside->count == 0) aside->first = slot.index;
  if (aside->values.size() < (aside->count + 1) * length) aside->values.resize((aside->count + 1) * length);
  copy(aside->values.data() + aside->count * length);
  ++aside->count;
  if ((slot.index + 1) % kLanes == 0) write(*aside);  // its block is full
  return slot;
}

void SearchVectors::Batch::write(Aside& aside) {
  if (aside.count == 0) return;
  Shelf& shelf = vectors_.shelves_[aside.shelf];
  float* block = shelf.lanes.data() + aside.first / kLanes * shelf.length * kLanes;
  const std::size_t lane = aside.first % kLanes;
  write_lanes(block, shelf.length, lane, aside.values.data(), aside.count);
  // The lanes after these are the block's vectors to come: zeros until they do.
  if (lane + aside.count < kLanes)
    for (std::size_t k = 0; k < shelf.length; ++k)
      std::fill(block + k * kLanes + lane + aside.count, block + (k + 1) * kLanes, 0.0f);
  aside.count = 0;
}

void SearchVectors::Batch::end() {
  for (Aside& aside : aside_) write(aside);
}

VectorSlot SearchVectors::Batch::add_blob(std::span<const std::uint8_t> blob) {
  const std::size_t length = blob.size() / 4;
  return add_with(length, [&blob, length](float* to) {
    if constexpr (std::endian::native == std::endian::little) {
      // An empty blob may hold no pointer, which memcpy must not get.
      if (length > 0) std::memcpy(to, blob.data(), length * sizeof(float));
    } else {
      for (std::size_t k = 0; k < length; ++k) to[k] = decode_embedding_value(&blob[k * 4]);
    }
  });
}

VectorSlot SearchVectors::Batch::add(std::span<const float> values) {
  return add_with(values.size(), [&values](float* to) { std::ranges::copy(values, to); });
}

Result<EmbeddingCandidates> load_embedding_candidates(db::Connection& conn, std::string_view model) {
  db::Statement stored_stmt = TRY(conn.prepare(kStoredQuery));
  TRY(stored_stmt.bind(1, model).bind_status());
  db::Statement node_stmt = TRY(conn.prepare(kNodeQuery));
  const std::size_t expected = db::row_count(conn, "nodes");
  EmbeddingCandidates out{.rows = {}, .vectors = SearchVectors(expected)};
  // A failing step ends the list there: before the first node.
  StoredRows stored;
  if (!stored.read(stored_stmt, out.vectors)) return out;
  out.rows = db::readable_rows(
      node_stmt, [&stored](const db::Statement& row) { return map_candidate_row(row, stored); }, expected);
  return out;
}

SearchPlan plan_search(EmbeddingCandidates rows, std::string_view model) {
  SearchPlan plan;
  plan.vectors = std::move(rows.vectors);
  plan.candidates.reserve(rows.rows.size());
  for (auto& row : rows.rows) {
    SearchCandidate c;
    c.content_hash = embedding_content_hash(model, row.title, row.description);
    c.vector = row.vec;
    if (!row.src_hash || *row.src_hash != c.content_hash || !row.vec) plan.stale.push_back(plan.candidates.size());
    c.id = std::move(row.id);
    c.title = std::move(row.title);
    c.description = std::move(row.description);
    plan.candidates.push_back(std::move(c));
  }
  return plan;
}

std::vector<std::string> embedding_inputs(const SearchPlan& plan, const std::string& query) {
  std::vector<std::string> texts;
  texts.reserve(1 + plan.stale.size());
  texts.push_back(query);
  for (std::size_t at : plan.stale) {
    const SearchCandidate& c = plan.candidates[at];
    texts.push_back(c.title + "\n" + c.description);
  }
  return texts;
}

std::vector<EmbeddingUpdate> take_new_vectors(SearchPlan& plan, std::vector<EmbedDatum>& data) {
  std::vector<EmbeddingUpdate> updates;
  SearchVectors::Batch batch(plan.vectors);
  for (std::size_t i = 0; i < plan.stale.size() && i + 1 < data.size(); ++i) {
    SearchCandidate& c = plan.candidates[plan.stale[i]];
    const std::vector<float>& vector = data[i + 1].embedding;
    c.vector = batch.add(vector);
    updates.push_back(
        {.node_id = c.id, .src_hash = c.content_hash, .dim = vector.size(), .vec = encode_embedding_blob(vector)});
  }
  return updates;
}

Status store_embeddings(db::Connection& conn, const std::vector<EmbeddingUpdate>& updates, std::string_view model) {
  for (const auto& u : updates)
    TRY(
        conn.execute("INSERT OR REPLACE INTO node_embeddings (node_id, model, src_hash, dim, vec) "
                     "VALUES (?1,?2,?3,?4,?5)",
                     u.node_id, model, u.src_hash, u.dim, db::Blob{u.vec}));
  return {};
}

}  // namespace tes::http_api
