#include "http_api/semantic_candidates.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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
Status read_stored_row(const db::Statement& row, SearchVectors& vectors, StoredRow& stored) {
  stored.node_id = TRY(row.get<std::string_view>(0));
  stored.src_hash = TRY(db::opt_text_at(row, 1));
  auto blob = TRY(row.get<std::optional<std::span<const std::uint8_t>>>(2));
  if (blob) stored.vec = vectors.add_blob(*blob);
  return {};
}

bool StoredRows::read(db::Statement& stmt, SearchVectors& vectors) {
  while (true) {
    auto more = stmt.step();
    if (!more) return false;
    if (!*more) return true;
    if (stmt.column_type(0) != SQLITE_TEXT) continue;
    StoredRow& stored = rows_.emplace_back();
    stored.readable = static_cast<bool>(read_stored_row(stmt, vectors, stored));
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

template <class Element>
VectorSlot SearchVectors::add_with(std::size_t length, Element element) {
  auto shelf = std::ranges::find(shelves_, length, &Shelf::length);
  if (shelf == shelves_.end()) {
    shelf = shelves_.insert(shelves_.end(), Shelf{.length = length});
    shelf->lanes.reserve((expected_ + kLanes - 1) / kLanes * kLanes * length);
  }
  const std::size_t lane = shelf->count % kLanes;
  if (lane == 0) shelf->lanes.resize(shelf->lanes.size() + length * kLanes);  // a new block of zeros
  float* block = shelf->lanes.data() + shelf->count / kLanes * length * kLanes;
  for (std::size_t k = 0; k < length; ++k) block[k * kLanes + lane] = element(k);
  return {static_cast<std::uint32_t>(shelf - shelves_.begin()), static_cast<std::uint32_t>(shelf->count++)};
}

VectorSlot SearchVectors::add_blob(std::span<const std::uint8_t> blob) {
  return add_with(blob.size() / 4, [&blob](std::size_t k) { return decode_embedding_value(&blob[k * 4]); });
}

VectorSlot SearchVectors::add(std::span<const float> values) {
  return add_with(values.size(), [&values](std::size_t k) { return values[k]; });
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
  for (std::size_t i = 0; i < plan.stale.size() && i + 1 < data.size(); ++i) {
    SearchCandidate& c = plan.candidates[plan.stale[i]];
    const std::vector<float>& vector = data[i + 1].embedding;
    c.vector = plan.vectors.add(vector);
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
