#include "http_api/semantic_candidates.hpp"

#include "db/column_rows.hpp"

namespace tes::http_api {

namespace {

constexpr std::string_view kCandidateQuery =
    "SELECT n.id, n.title, COALESCE(n.description,''), e.src_hash, e.vec\n"
    "             FROM nodes n LEFT JOIN node_embeddings e ON e.node_id = n.id AND e.model = ?1";

Result<EmbeddingCandidate> map_embedding_candidate_row(const db::Statement& row) {
  EmbeddingCandidate c;
  c.id = TRY(db::text_at(row, 0));
  c.title = TRY(db::text_at(row, 1));
  c.description = TRY(db::text_at(row, 2));
  c.src_hash = TRY(db::opt_text_at(row, 3));
  c.vec = TRY(row.get<std::optional<std::vector<std::uint8_t>>>(4));
  return c;
}

}  // namespace

Result<std::vector<EmbeddingCandidate>> load_embedding_candidates(db::Connection& conn, std::string_view model) {
  db::Statement stmt = TRY(conn.prepare(kCandidateQuery));
  TRY(stmt.bind(1, model).bind_status());
  return db::readable_rows(stmt, map_embedding_candidate_row);
}

SearchPlan plan_search(std::vector<EmbeddingCandidate> rows, std::string_view model) {
  SearchPlan plan;
  plan.candidates.reserve(rows.size());
  for (auto& row : rows) {
    SearchCandidate c;
    c.content_hash = embedding_content_hash(model, row.title, row.description);
    if (row.vec) c.vector = decode_embedding_blob(*row.vec);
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
    c.vector = std::move(data[i + 1].embedding);
    updates.push_back({.node_id = c.id,
                       .src_hash = c.content_hash,
                       .dim = c.vector->size(),
                       .vec = encode_embedding_blob(*c.vector)});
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
