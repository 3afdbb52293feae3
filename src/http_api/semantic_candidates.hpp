#pragma once
// The working data of semantic search: every node with its cached embedding, the nodes whose
// embedding is missing or stale, the texts sent to the endpoint and the rows stored back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "embeddings/embeddings.hpp"
#include "util/result.hpp"

namespace tes::http_api {

// One node as the candidate query yields it, with its stored row for the model when it has one.
struct EmbeddingCandidate {
  std::string id;
  std::string title;
  std::string description;  // empty when NULL
  std::optional<std::string> src_hash;
  std::optional<std::vector<std::uint8_t>> vec;
};

// Every node of the database in the order the query yields them, joined to its stored embedding
// for `model`. A row that cannot be read is left out and a failing step ends the list, both
// silently; only a failure to prepare or bind fails.
Result<std::vector<EmbeddingCandidate>> load_embedding_candidates(db::Connection& conn, std::string_view model);

// A candidate being scored: its content hash for this search and the vector it is scored by.
struct SearchCandidate {
  std::string id;
  std::string title;
  std::string description;
  std::string content_hash;
  std::optional<std::vector<float>> vector;
};

// The candidates in candidate order and the positions of those that need a new vector.
struct SearchPlan {
  std::vector<SearchCandidate> candidates;
  std::vector<std::size_t> stale;
};

// Decodes each stored vector and marks stale a candidate without a stored row or whose stored
// hash is not that of its texts now.
SearchPlan plan_search(std::vector<EmbeddingCandidate> rows, std::string_view model);

// The texts of the one request: the query, then "title\ndescription" of each stale candidate.
std::vector<std::string> embedding_inputs(const SearchPlan& plan, const std::string& query);

// One row to store in node_embeddings.
struct EmbeddingUpdate {
  std::string node_id;
  std::string src_hash;
  std::size_t dim = 0;
  std::vector<std::uint8_t> vec;
};

// Gives the answer's vectors after the query's, by position, to the stale candidates (a
// candidate past the answer's end keeps what it had) and answers one row for each that got one.
std::vector<EmbeddingUpdate> take_new_vectors(SearchPlan& plan, std::vector<EmbedDatum>& data);

// Stores the rows one by one, each committing by itself; the first failure ends it with its
// text, the rows before it staying stored.
Status store_embeddings(db::Connection& conn, const std::vector<EmbeddingUpdate>& updates, std::string_view model);

}  // namespace tes::http_api
