#pragma once
// Scores and order of semantic search hits. Built without fused multiply-add, so every
// product is rounded to 32 bits before it is added.
#include <cstddef>
#include <span>
#include <vector>

#include "http_api/answers.hpp"
#include "http_api/semantic_candidates.hpp"

namespace tes::http_api {

// The cosine similarity in 32-bit floats, sums in index order; 0 when either vector is
// empty, the lengths differ or a sum of squares is 0.
float cosine_score(std::span<const float> query, std::span<const float> vector);

// The cosine_score of `query` with each vector of the shelf, in slot order, kLanes vectors at
// a time: the same sums in the same order, so the same scores.
std::vector<float> shelf_scores(const SearchVectors::Shelf& shelf, std::span<const float> query);

// One hit per candidate that has a vector, in candidate order.
std::vector<SemanticHit> score_semantic_hits(std::vector<SearchCandidate> candidates, const SearchVectors& vectors,
                                             std::span<const float> query);

// Highest score first, equal scores keeping their order, NaN scores last; then cut to `limit`.
void rank_semantic_hits(std::vector<SemanticHit>& hits, std::size_t limit);

}  // namespace tes::http_api
