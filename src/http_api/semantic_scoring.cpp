#include "http_api/semantic_scoring.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "http_api/answers.hpp"
#include "http_api/semantic_candidates.hpp"

namespace tes::http_api {

namespace {

// The score from the three sums.
float cosine_of(float dot, float a, float b) {
  if (a == 0 || b == 0) return 0;  // a NaN sum goes on
  return dot / (std::sqrt(a) * std::sqrt(b));
}

}  // namespace

float cosine_score(std::span<const float> query, std::span<const float> vector) {
  if (query.empty() || vector.size() != query.size()) return 0;
  float dot = 0;
  float a = 0;
  float b = 0;
  for (std::size_t k = 0; k < query.size(); ++k) {
    dot += query[k] * vector[k];
    a += query[k] * query[k];
    b += vector[k] * vector[k];
  }
  return cosine_of(dot, a, b);
}

std::vector<float> shelf_scores(const SearchVectors::Shelf& shelf, std::span<const float> query) {
  constexpr std::size_t kLanes = SearchVectors::kLanes;
  const std::size_t n = query.size();
  std::vector<float> scores(shelf.count);
  if (n == 0 || shelf.length != n) return scores;
  float a = 0;
  for (float q : query) a += q * q;
  for (std::size_t first = 0; first < shelf.count; first += kLanes) {
    const float* block = shelf.lanes.data() + first * n;
    // Each lane's sums run over its own vector in index order; the lanes run side by side,
    // which the compiler turns into vector instructions.
    float dot[kLanes] = {};
    float b[kLanes] = {};
    for (std::size_t k = 0; k < n; ++k) {
      const float q = query[k];
      const float* row = block + k * kLanes;
      for (std::size_t j = 0; j < kLanes; ++j) {
        dot[j] += q * row[j];
        b[j] += row[j] * row[j];
      }
    }
    for (std::size_t j = 0; j < kLanes && first + j < shelf.count; ++j) scores[first + j] = cosine_of(dot[j], a, b[j]);
  }
  return scores;
}

std::vector<SemanticHit> score_semantic_hits(std::vector<SearchCandidate> candidates, const SearchVectors& vectors,
                                             std::span<const float> query) {
  // Only vectors of the query's length have a score other than 0.
  std::vector<std::vector<float>> scores;
  for (const SearchVectors::Shelf& shelf : vectors.shelves()) scores.push_back(shelf_scores(shelf, query));
  std::vector<SemanticHit> hits;
  hits.reserve(candidates.size());
  for (auto& c : candidates) {
    if (!c.vector) continue;
    SemanticHit hit;
    hit.score = scores[c.vector->shelf][c.vector->index];
    hit.id = std::move(c.id);
    hit.title = std::move(c.title);
    if (!c.description.empty()) hit.summary = std::move(c.description);
    hits.push_back(std::move(hit));
  }
  return hits;
}

void rank_semantic_hits(std::vector<SemanticHit>& hits, std::size_t limit) {
  // Only the kept hits are put in order, by position among equal scores (the order a stable
  // sort gives). A strict weak order: NaN ranks below every number and equal to another NaN.
  const auto before = [&hits](std::uint32_t a, std::uint32_t b) {
    const float x = hits[a].score;
    const float y = hits[b].score;
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? a < b : std::isnan(y);
    if (x != y) return x > y;
    return a < b;
  };
  std::vector<std::uint32_t> order(hits.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  const std::size_t kept = std::min(limit, hits.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(), before);
  std::vector<SemanticHit> ranked;
  ranked.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) ranked.push_back(std::move(hits[order[i]]));
  hits = std::move(ranked);
}

}  // namespace tes::http_api
