// The candidates of a semantic search read from a real tab database: every node in the nodes'
// order, each with its own stored row for the model, whatever order those rows were stored in.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "embeddings/embeddings.hpp"
#include "http_api/semantic_candidates.hpp"
#include "support/node_fixture.hpp"

namespace tes::http_api {
namespace {

class SemanticCandidates : public test::NodeFixture {
 protected:
  void store(const std::string& node_id, const std::string& model, const std::string& hash,
             const std::vector<float>& vector) {
    ASSERT_TRUE(conn().execute("INSERT INTO node_embeddings VALUES (?1, ?2, ?3, ?4, ?5)", node_id, model, hash,
                               vector.size(), db::Blob{encode_embedding_blob(vector)}));
  }
};

// The vector kept in a slot, element by element out of its shelf's blocks.
std::vector<float> vector_at(const SearchVectors& vectors, VectorSlot slot) {
  const SearchVectors::Shelf& shelf = vectors.shelves().at(slot.shelf);
  const std::size_t lanes = SearchVectors::kLanes;
  const float* block = shelf.lanes.data() + slot.index / lanes * shelf.length * lanes;
  std::vector<float> out;
  for (std::size_t k = 0; k < shelf.length; ++k) out.push_back(block[k * lanes + slot.index % lanes]);
  return out;
}

TEST_F(SemanticCandidates, EachNodeTakesItsOwnStoredRowOfTheModel) {
  for (const char* id : {"a", "b", "c", "d", "e", "f"}) insert_node(id);
  exec("UPDATE nodes SET description = 'about a' WHERE id = 'a'");
  // Stored in another order than the nodes, with another model's row and an unreadable one.
  store("f", "m", "hash-f", {5, 6, 7});
  store("e", "m", "hash-e", {3, 4});
  store("d", "other", "hash-d", {9, 9});
  store("c", "m", "hash-c", {1, 1});
  exec("UPDATE node_embeddings SET vec = 'not bytes' WHERE node_id = 'c'");
  store("a", "m", "hash-a", {1.5f, -2});

  EmbeddingCandidates read = load_embedding_candidates(conn(), "m").value();
  struct Want {
    const char* id;
    std::optional<std::string> hash;
    std::vector<float> vector;
  };
  const std::vector<Want> wants{{"a", "hash-a", {1.5f, -2}},
                                {"b", std::nullopt, {}},
                                {"d", std::nullopt, {}},
                                {"e", "hash-e", {3, 4}},
                                {"f", "hash-f", {5, 6, 7}}};
  ASSERT_EQ(read.rows.size(), wants.size());
  for (std::size_t i = 0; i < wants.size(); ++i) {
    const EmbeddingCandidate& c = read.rows[i];
    EXPECT_EQ(c.id, wants[i].id);
    EXPECT_EQ(c.title, std::string("T ") + wants[i].id);
    EXPECT_EQ(c.description, c.id == "a" ? "about a" : "");
    EXPECT_EQ(c.src_hash, wants[i].hash) << c.id;
    EXPECT_EQ(c.vec.has_value(), !wants[i].vector.empty()) << c.id;
    if (c.vec) {
      EXPECT_EQ(vector_at(read.vectors, *c.vec), wants[i].vector) << c.id;
    }
  }
}

}  // namespace
}  // namespace tes::http_api
