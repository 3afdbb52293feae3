#pragma once
// The working data of semantic search: every node with its cached embedding, the nodes whose
// embedding is missing or stale, the texts sent to the endpoint and the rows stored back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

// An allocator whose vectors grow without setting the new elements, for storage whose
// every element is written before it is read.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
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
    std::vector<float, UnsetAllocator<float>> lanes;
  };

  // Many vectors added in one go: each is set aside with the others of its shelf until they
  // fill their block, which is then written in one pass (element by element across the
  // vectors is slow); what is left aside is written when the batch ends. The shelves hold
  // the batch's vectors once it has ended, and nothing else adds to them meanwhile.
  class Batch {
   public:
    explicit Batch(SearchVectors& vectors) : vectors_(vectors) {}
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch() { end(); }
    // A stored blob: its whole 4-byte little-endian groups.
    VectorSlot add_blob(std::span<const std::uint8_t> blob);
    VectorSlot add(std::span<const float> values);
    // Writes what is set aside; the batch may go on after it.
    void end();

   private:
    // The vectors of one shelf not yet written, one after another: slots first, first + 1, …
    struct Aside {
      std::uint32_t shelf = 0;
      std::size_t first = 0;
      std::size_t count = 0;
      std::vector<float> values;
    };
    template <class Copy>
    VectorSlot add_with(std::size_t length, Copy copy);
    void write(Aside& aside);

    SearchVectors& vectors_;
    std::vector<Aside> aside_;  // one per shelf added to
  };

  SearchVectors() = default;
  // `expected` is the room first given to a shelf, in vectors.
  explicit SearchVectors(std::size_t expected) : expected_(expected) {}
  // One vector, written at once (a batch of one).
  VectorSlot add_blob(std::span<const std::uint8_t> blob) { return Batch(*this).add_blob(blob); }
  VectorSlot add(std::span<const float> values) { return Batch(*this).add(values); }
  const std::vector<Shelf>& shelves() const { return shelves_; }

 private:
  // The next slot of the shelf of `length`, its block made (unset) when it is the first.
  VectorSlot take_slot(std::size_t length);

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
