#include "http_api/semantic_candidates.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "embeddings/embeddings.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

constexpr std::string_view kCandidateQuery =
    "SELECT n.id, n.title, COALESCE(n.description,''), e.src_hash, e.vec\n"
    "             FROM nodes n LEFT JOIN node_embeddings e ON e.node_id = n.id AND e.model = ?1";

// One candidate row; its stored vector goes into `vectors`, once every column has been read.
Result<EmbeddingCandidate> map_embedding_candidate_row(const db::Statement& row, SearchVectors& vectors) {
  EmbeddingCandidate c;
  c.id = TRY(db::text_at(row, 0));
  c.title = TRY(db::text_at(row, 1));
  c.description = TRY(db::text_at(row, 2));
  c.src_hash = TRY(db::opt_text_at(row, 3));
  auto blob = TRY(row.get<std::optional<std::span<const std::uint8_t>>>(4));
  if (blob) c.vec = vectors.add_blob(*blob);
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
  db::Statement stmt = TRY(conn.prepare(kCandidateQuery));
  TRY(stmt.bind(1, model).bind_status());
  const std::size_t expected = db::row_count(conn, "nodes");
  EmbeddingCandidates out{.rows = {}, .vectors = SearchVectors(expected)};
  out.rows = db::readable_rows(
      stmt, [&out](const db::Statement& row) { return map_embedding_candidate_row(row, out.vectors); }, expected);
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
