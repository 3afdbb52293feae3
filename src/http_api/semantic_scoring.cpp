#include "http_api/semantic_scoring.hpp"

#include <algorithm>
#include <cmath>

namespace tes::http_api {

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
  if (a == 0 || b == 0) return 0;  // a NaN sum goes on
  return dot / (std::sqrt(a) * std::sqrt(b));
}

std::vector<SemanticHit> score_semantic_hits(std::vector<SearchCandidate> candidates, std::span<const float> query) {
  std::vector<SemanticHit> hits;
  hits.reserve(candidates.size());
  for (auto& c : candidates) {
    if (!c.vector) continue;
    SemanticHit hit;
    hit.score = cosine_score(query, *c.vector);
    hit.id = std::move(c.id);
    hit.title = std::move(c.title);
    if (!c.description.empty()) hit.summary = std::move(c.description);
    hits.push_back(std::move(hit));
  }
  return hits;
}

void rank_semantic_hits(std::vector<SemanticHit>& hits, std::size_t limit) {
  // A strict weak order: NaN ranks below every number and equal to another NaN.
  std::stable_sort(hits.begin(), hits.end(), [](const SemanticHit& x, const SemanticHit& y) {
    if (std::isnan(x.score)) return false;
    if (std::isnan(y.score)) return true;
    return x.score > y.score;
  });
  if (hits.size() > limit) hits.resize(limit);
}

}  // namespace tes::http_api
