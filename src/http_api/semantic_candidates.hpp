#pragma once
// The working data of semantic search: every node with its cached embedding, the nodes whose
// embedding is missing or stale, the texts sent to the endpoint and the rows stored back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "embeddings/embeddings.hpp"
#include "util/result.hpp"

namespace tes::http_api {

// Where SearchVectors keeps one vector.
struct VectorSlot {
  std::uint32_t shelf = 0;
  std::uint32_t index = 0;
};

// The vectors of one search, decoded once, with no allocation of their own: a shelf per
// vector length, its vectors in blocks of kLanes laid element by element (element k of each
// of the block's vectors side by side), so that scoring runs kLanes sums at once, each over
// its own vector in index order.
class SearchVectors {
 public:
  static constexpr std::size_t kLanes = 16;
  struct Shelf {
    std::size_t length = 0;  // floats per vector
    std::size_t count = 0;   // vectors held
    // Whole blocks of length × kLanes floats; lanes past `count` hold zeros.
    std::vector<float> lanes;
  };

  SearchVectors() = default;
  // `expected` is the room first given to a shelf, in vectors.
  explicit SearchVectors(std::size_t expected) : expected_(expected) {}
  // A stored blob: its whole 4-byte little-endian groups.
  VectorSlot add_blob(std::span<const std::uint8_t> blob);
  VectorSlot add(std::span<const float> values);
  const std::vector<Shelf>& shelves() const { return shelves_; }

 private:
  template <class Element>
  VectorSlot add_with(std::size_t length, Element element);

  std::vector<Shelf> shelves_;
  std::size_t expected_ = 0;
};

// One node as the candidate query yields it, with its stored row for the model when it has
// one; its stored vector is in the candidates' SearchVectors.
struct EmbeddingCandidate {
  std::string id;
  std::string title;
  std::string description;  // empty when NULL
  std::optional<std::string> src_hash;
  std::optional<VectorSlot> vec;
};

struct EmbeddingCandidates {
  std::vector<EmbeddingCandidate> rows;
  SearchVectors vectors;
};

// Every node of the database in the order a plain scan of the nodes yields them, with its
// stored embedding for `model`, decoded once. A node whose row or stored row cannot be read
// is left out and a failing step ends the list, both silently; only a failure to prepare or
// bind fails.
Result<EmbeddingCandidates> load_embedding_candidates(db::Connection& conn, std::string_view model);

// A candidate being scored: its content hash for this search and the vector it is scored by.
struct SearchCandidate {
  std::string id;
  std::string title;
  std::string description;
  std::string content_hash;
  std::optional<VectorSlot> vector;
};

// The candidates in candidate order, the positions of those that need a new vector, and the
// vectors they are scored by.
struct SearchPlan {
  std::vector<SearchCandidate> candidates;
  std::vector<std::size_t> stale;
  SearchVectors vectors;
};

// Marks stale a candidate without a stored row or whose stored hash is not that of its texts
// now; a candidate keeps its stored vector until a new one comes.
SearchPlan plan_search(EmbeddingCandidates rows, std::string_view model);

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
