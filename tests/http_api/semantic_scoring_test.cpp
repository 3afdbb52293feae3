// Scores of the vectors kept side by side in SearchVectors: bit for bit those of one vector
// scored alone, whatever the lengths, however many vectors share a block and whether they
// were added one by one or in a batch. The ranking of the hits: highest first, equal scores in
// their order, NaN last, cut to the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "embeddings/embeddings.hpp"
#include "http_api/answers.hpp"
#include "http_api/semantic_candidates.hpp"
#include "http_api/semantic_scoring.hpp"

namespace tes::http_api {
namespace {

TEST(SemanticScoring, ShelfScoresAreTheSingleVectorScoresBitForBit) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  const auto vector_of = [&](std::size_t length) {
    std::vector<float> v(length);
    for (float& x : v) x = value(random);
    return v;
  };
  for (bool batched : {false, true}) {
    for (std::size_t length : {0uz, 1uz, 3uz, 17uz, 768uz}) {
      for (std::size_t count : {1uz, 15uz, 16uz, 17uz, 40uz}) {
        SearchVectors vectors(count);
        std::vector<std::vector<float>> plain;
        std::vector<VectorSlot> slots;
        std::optional<SearchVectors::Batch> batch;
        const auto add = [&](const std::vector<float>& v, bool as_blob) {
          const std::vector<std::uint8_t> blob = encode_embedding_blob(v);
          if (batch) return as_blob ? batch->add_blob(blob) : batch->add(v);
          return as_blob ? vectors.add_blob(blob) : vectors.add(v);
        };
        for (std::size_t i = 0; i < count; ++i) {
          // Batched: all but the first, so that the batch starts inside a block.
          if (batched && i == 1) batch.emplace(vectors);
          // A zero vector, and vectors of another length on a shelf of their own, among them.
          plain.push_back(i == 5 ? std::vector<float>(length) : vector_of(length));
          slots.push_back(add(plain.back(), i % 2 == 1));
          (void)add(vector_of(length + 1), false);
        }
        batch.reset();
        for (const std::vector<float>& query : {vector_of(length), vector_of(length + 2)}) {
          std::vector<std::vector<float>> scores;
          for (const auto& shelf : vectors.shelves()) scores.push_back(shelf_scores(shelf, query));
          for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(scores[slots[i].shelf][slots[i].index]),
                      std::bit_cast<std::uint32_t>(cosine_score(query, plain[i])))
                << (batched ? "batched, " : "") << "length " << length << ", vector " << i << " of " << count
                << ", query of " << query.size();
        }
      }
    }
  }
}

TEST(SemanticScoring, RankingIsAStableSortByScoreWithNaNLastCutToTheLimit) {
  // Few distinct scores, so that many are equal; 0 and -0 count as equal.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> drawn = {0.5f, -0.25f, 0.0f, -0.0f, nan, 1.0f, 0.5f};
  std::mt19937 random(5);
  for (std::size_t count : {0uz, 1uz, 7uz, 300uz}) {
    std::vector<SemanticHit> hits;
    for (std::size_t i = 0; i < count; ++i) {
      SemanticHit hit;
      hit.id = "n" + std::to_string(i);
      hit.title = "title " + std::to_string(i);
      if (i % 3 == 0) hit.summary = "summary " + std::to_string(i);
      hit.score = drawn[random() % drawn.size()];
      hits.push_back(hit);
    }
    std::vector<SemanticHit> expected = hits;
    std::stable_sort(expected.begin(), expected.end(), [](const SemanticHit& x, const SemanticHit& y) {
      if (std::isnan(x.score)) return false;
      return std::isnan(y.score) || x.score > y.score;
    });
    for (std::size_t limit : {0uz, 1uz, 10uz, count, count + 5}) {
      std::vector<SemanticHit> ranked = hits;
      rank_semantic_hits(ranked, limit);
      ASSERT_EQ(ranked.size(), std::min(limit, count)) << count << " hits, limit " << limit;
      for (std::size_t i = 0; i < ranked.size(); ++i) {
        EXPECT_EQ(ranked[i].id, expected[i].id) << count << " hits, limit " << limit << ", place " << i;
        EXPECT_EQ(ranked[i].title, expected[i].title);
        EXPECT_EQ(ranked[i].summary, expected[i].summary);
      }
    }
  }
}

}  // namespace
}  // namespace tes::http_api
