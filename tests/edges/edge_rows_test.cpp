/*
 * Checks how edge rows are read, written and given handles, against a live SQLite connection
 * supplied by the fixture. Tests plant rows with raw SQL or fixture helpers, call the function
 * under test on conn(), and compare whole records, error texts or a dump taken before the call.
 * The write tests also check that no transaction is left open, whether the call succeeded or
 * failed. The handle tests place nodes first, because the sides are chosen from the offset between
 * node centres.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "commands/edge_rows.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "support/edge_fixture.hpp"

namespace tes {
namespace {

using test::EdgeFixture;
using Points = std::optional<std::vector<WaypointPoint>>;

// Nodes "a" and "b" exist before each test, so an edge between them meets the foreign keys, while
// one naming "ghost" does not.
class EdgeRowsTest : public EdgeFixture {
 protected:
  void SetUp() override {
    EdgeFixture::SetUp();
    insert_node("a");
    insert_node("b");
  }
};

// ---------------------------------------------------------------- loading

TEST_F(EdgeRowsTest, WaypointTexts) {
  struct Case {
    std::optional<std::string> text;
    Points points;
  };
  // Only a complete JSON array whose points have both x and y gives waypoints; outer blanks and
  // key order do not matter. "[]" gives a present but empty list, which is distinct from nullopt.
  // Bad text gives nullopt instead of an error, so the rest of the edge still loads.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},
      {"[]", std::vector<WaypointPoint>{}},
      {R"( [{"x":1.5,"y":-2},{"y":4,"x":3}] )", std::vector<WaypointPoint>{{1.5, -2}, {3, 4}}},
      {"", std::nullopt},
      {"null", std::nullopt},
      {"not json", std::nullopt},
      {R"([{"x":1}])", std::nullopt},
      {R"([{"x":1,"y":2}] tail)", std::nullopt},
      {R"({"x":1,"y":2})", std::nullopt},
  };
  for (const Case& c : cases) {
    // Every case reuses the id 'e', so the old row goes first. With a single row in the table, the
    // UPDATE below needs no WHERE.
    exec("DELETE FROM edges");
    exec("INSERT INTO edges (id, source_id, target_id, label, created_at) VALUES ('e', 'a', 'b', 'L', 't')");
    // The text is bound as a parameter, so nullopt is stored as SQL NULL while the "null" case
    // stores a four-letter text.
    ASSERT_TRUE(conn().execute("UPDATE edges SET waypoints = ?1", c.text));
    std::string shown = c.text.value_or("NULL");
    auto one = load_edge(conn(), "e");
    ASSERT_TRUE(one) << one.error() << " for " << shown;
    EXPECT_EQ(one->waypoints, c.points) << shown;
    EXPECT_EQ(one->label, "L") << shown;
    // The list load must read the row exactly as the single load did, so the two results are
    // compared as whole records.
    auto all = load_all_edges(conn());
    ASSERT_TRUE(all && all->size() == 1) << shown;
    EXPECT_EQ(all->at(0), *one) << shown;
  }
}

TEST_F(EdgeRowsTest, LoadEdgeReadsEveryColumnAndItsValues) {
  auto [d1, d2] = two_edge_defs();
  exec(
      "INSERT INTO edges (id, source_id, target_id, label, source_handle, target_handle, waypoints, "
      "external_id, color, created_at) VALUES ('e', 'a', 'b', 'lbl', 'right', 'left', '[{\"x\":1,\"y\":2}]', "
      "'ext', '#f00', 't')");
  insert_value("v1", "e", d1, "one");
  // The second value covers the other half of each column: a NULL value becomes nullopt, and the
  // flag 0 becomes false.
  exec("INSERT INTO edge_param_values (id, edge_id, param_def_id, value, is_enabled) VALUES ('v2', 'e', '" + d2 +
       "', NULL, 0)");
  auto edge = load_edge(conn(), "e");
  ASSERT_TRUE(edge) << edge.error();
  // The fields are filled by position: both handles, then the values, waypoints, external id,
  // label and colour. This differs from the column order of the INSERT, and swapping two text
  // fields would still compile.
  TesEdge want{"e",
               "a",
               "b",
               "right",
               "left",
               {{"v1", "e", d1, "one", true}, {"v2", "e", d2, std::nullopt, false}},
               std::vector<WaypointPoint>{{1, 2}},
               "ext",
               "lbl",
               "#f00"};
  EXPECT_EQ(*edge, want);

  // An unknown id is an error, not an empty success.
  EXPECT_EQ(load_edge(conn(), "missing").error(), "Query returned no rows");
}

TEST_F(EdgeRowsTest, UnreadableRowsAreLeftOutOfTheList) {
  auto def = edge_def_id();
  insert_edge("good", "a", "b");
  insert_edge("bad", "a", "b");
  // SQLite keeps a blob as a blob even in a text column, so reading this label as text fails on
  // its type.
  exec("UPDATE edges SET label = x'4c' WHERE id = 'bad'");
  insert_value("v-good", "good", def, "x");
  insert_value("v-bad-flag", "good", two_edge_defs().second, "y");
  // 'yes' cannot be turned into a number, so SQLite stores it as text and the flag cannot be read.
  exec("UPDATE edge_param_values SET is_enabled = 'yes' WHERE id = 'v-bad-flag'");
  exec("PRAGMA foreign_keys = OFF");
  insert_value("v-orphan", "nowhere", def, "z");
  insert_value("v-of-bad", "bad", two_edge_defs().second, "w");
  exec("PRAGMA foreign_keys = ON");

  auto all = load_all_edges(conn());
  ASSERT_TRUE(all) << all.error();
  // One bad row does not fail the list. The edge "bad" drops out together with its readable value,
  // the orphan has no edge to join, and "good" loses only the value with the bad flag.
  ASSERT_EQ(all->size(), 1u);
  EXPECT_EQ(all->at(0).id, "good");
  ASSERT_EQ(all->at(0).param_values.size(), 1u);
  EXPECT_EQ(all->at(0).param_values[0].id, "v-good");

  auto bad = load_edge(conn(), "bad");
  ASSERT_FALSE(bad);
  // Asked for by id, the same row is an error instead of being skipped. The message holds the
  // column's position in the query, so reordering the selected columns changes this text.
  EXPECT_EQ(bad.error(), "Invalid column type Blob at index: 7, name: label");
  // The unreadable value is left out of the single load too.
  EXPECT_EQ(load_edge(conn(), "good")->param_values.size(), 1u);
}

TEST_F(EdgeRowsTest, ListIsOrderedByCreationTimeAsText) {
  // The rows go in as late, frac, whole, the reverse of the expected result, so insertion order
  // cannot pass. As text, "whole" and "frac" first differ after the seconds, where '+' sorts
  // before '.'.
  for (auto [id, at] : std::vector<std::pair<std::string, std::string>>{{"late", "2025-01-02T00:00:00+00:00"},
                                                                        {"frac", "2025-01-01T00:00:00.5+00:00"},
                                                                        {"whole", "2025-01-01T00:00:00+00:00"}}) {
    exec("INSERT INTO edges (id, source_id, target_id, created_at) VALUES ('" + id + "', 'a', 'b', '" + at + "')");
  }
  auto all = load_all_edges(conn());
  ASSERT_TRUE(all) << all.error();
  std::vector<std::string> ids;
  for (const TesEdge& e : *all) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"whole", "frac", "late"}));
}

TEST_F(EdgeRowsTest, EmptyGraphGivesEmptyList) {
  auto all = load_all_edges(conn());
  ASSERT_TRUE(all) << all.error();
  EXPECT_TRUE(all->empty());
}

// ---------------------------------------------------------------- writing a whole edge

TesEdge sample_edge(const std::string& def1, const std::string& def2) {
  // The first value names another edge and brings its own id, and the second leaves both blank, so
  // a caller can see that the write replaces them. One handle is unset to cover NULL beside a
  // filled column.
  return TesEdge{"e",
                 "a",
                 "b",
                 "top",
                 std::nullopt,
                 {{"old-id", "other-edge", def1, "one", true}, {"", "", def2, std::nullopt, false}},
                 std::vector<WaypointPoint>{{10, 20.5}},
                 "ext-1",
                 "label",
                 "#0f0"};
}

TEST_F(EdgeRowsTest, InsertOrReplaceWritesTheWholeRecord) {
  auto [d1, d2] = two_edge_defs();
  TesEdge edge = sample_edge(d1, d2);
  auto stored = insert_or_replace_edge(conn(), edge);
  ASSERT_TRUE(stored) << stored.error();
  // Values get new ids and belong to this edge, whatever the record said.
  ASSERT_EQ(stored->param_values.size(), 2u);
  for (const auto& v : stored->param_values) {
    EXPECT_NE(v.id, "old-id");
    // The new ids are not known in advance, so only their length and their difference from the
    // supplied id are checked.
    EXPECT_EQ(v.id.size(), 36u);
    EXPECT_EQ(v.edge_id, "e");
  }
  // Taking over the stored values removes the generated ids from the comparison, so that every
  // other field must come back unchanged.
  TesEdge want = edge;
  want.param_values = stored->param_values;
  EXPECT_EQ(*stored, want);
  // Coordinates are written as floating-point numbers, so the whole number 10 is stored as 10.0.
  EXPECT_EQ(texts("SELECT waypoints FROM edges").at(0), R"([{"x":10.0,"y":20.5}])");
  EXPECT_FALSE(conn().in_transaction());
}

TEST_F(EdgeRowsTest, InsertOrReplaceOfAStoredEdgeReplacesItAndMovesItLast) {
  auto [d1, d2] = two_edge_defs();
  insert_edge("e", "a", "b");
  insert_edge("later", "a", "b");
  // Before the call "e" sorts ahead of "later". Replacing "e" gives it a new creation time, which
  // puts it last as long as the clock is past this June date.
  exec("UPDATE edges SET created_at = '2025-06-01T00:00:00+00:00', label = 'old' WHERE id = 'later'");
  insert_value("stale", "e", d2, "gone");

  TesEdge edge = sample_edge(d1, d1);  // two values of one definition: the later one stays
  edge.param_values[1].value = "second";
  edge.waypoints.reset();
  auto stored = insert_or_replace_edge(conn(), edge);
  ASSERT_TRUE(stored) << stored.error();
  ASSERT_EQ(stored->param_values.size(), 1u);
  EXPECT_EQ(stored->param_values[0].param_def_id, d1);
  EXPECT_EQ(stored->param_values[0].value, "second");
  EXPECT_EQ(stored->waypoints, std::nullopt);
  // The new record has no value for the second definition, and the old one is gone: the stored
  // values are replaced as a set, not merged.
  EXPECT_EQ(count("SELECT count(*) FROM edge_param_values WHERE id = 'stale'"), 0);
  EXPECT_NE(texts("SELECT created_at FROM edges WHERE id = 'e'").at(0), "2025-01-01T00:00:00+00:00");
  EXPECT_EQ(edge_order(), (std::vector<std::string>{"later", "e"}));
}

TEST_F(EdgeRowsTest, InsertOrReplaceWithAMissingNodeStoresNothing) {
  auto [d1, d2] = two_edge_defs();
  TesEdge edge = sample_edge(d1, d2);
  edge.source_id = "ghost";
  auto stored = insert_or_replace_edge(conn(), edge);
  ASSERT_FALSE(stored);
  // SQLite's message does not say which key failed, so a missing node and a missing definition
  // give the same text.
  EXPECT_EQ(stored.error(), "FOREIGN KEY constraint failed");
  EXPECT_EQ(edges_dump(), "");
  EXPECT_FALSE(conn().in_transaction());

  // A value naming no definition fails after the edge row was written: all of it goes.
  edge = sample_edge(d1, "no-such-def");
  EXPECT_EQ(insert_or_replace_edge(conn(), edge).error(), "FOREIGN KEY constraint failed");
  EXPECT_EQ(edges_dump(), "");
}

// Restoring never deletes another edge: an external id held by another edge is refused.
TEST_F(EdgeRowsTest, ExternalIdHeldByAnotherEdgeIsRefusedAndDeletesNothing) {
  auto [d1, d2] = two_edge_defs();
  insert_edge("holder", "a", "b");
  // The sample record carries this external id too. SQLite's REPLACE conflict handling would
  // delete the holder's row to make room; here the write has to fail with the constraint error
  // instead.
  exec("UPDATE edges SET external_id = 'ext-1' WHERE id = 'holder'");
  insert_value("hv", "holder", d1, "kept");
  insert_edge("e", "a", "b");
  exec("UPDATE edges SET external_id = 'mine', label = 'before' WHERE id = 'e'");
  insert_value("ev", "e", d2, "kept too");
  // This snapshot is taken while "e" has its own label and value, so the later comparison also
  // proves that the refused write did not touch the edge being replaced.
  std::string before = edges_dump();

  auto stored = insert_or_replace_edge(conn(), sample_edge(d1, d2));  // carries "ext-1"
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "UNIQUE constraint failed: edges.external_id");
  EXPECT_EQ(edges_dump(), before);
  EXPECT_FALSE(conn().in_transaction());

  // Its own external id is no clash.
  TesEdge same = sample_edge(d1, d2);
  // The id and external id both belong to the stored "e", so this is a plain replacement and the
  // count stays at two.
  same.external_id = "mine";
  ASSERT_TRUE(insert_or_replace_edge(conn(), same));
  EXPECT_EQ(count("SELECT count(*) FROM edges"), 2);
}

// A COMMIT that fails (here on a deferred foreign key) does not leave the transaction open.
TEST_F(EdgeRowsTest, FailedCommitIsRolledBack) {
  auto [d1, d2] = two_edge_defs();
  // The setup itself: with deferred keys the insert passes and COMMIT fails, staying open.
  exec("PRAGMA defer_foreign_keys = ON");
  exec("BEGIN; INSERT INTO edges (id, source_id, target_id, created_at) VALUES ('x', 'ghost', 'b', 't');");
  EXPECT_EQ(conn().exec("COMMIT").error(), "FOREIGN KEY constraint failed");
  EXPECT_TRUE(conn().in_transaction());
  // The failed COMMIT left the transaction open, and a new BEGIN inside it would be an error.
  exec("ROLLBACK");

  exec("PRAGMA defer_foreign_keys = ON");
  TesEdge edge = sample_edge(d1, d2);
  // With deferred keys the missing target is noticed only at COMMIT, after all the rows were
  // written, so this reaches the last point at which the write can fail.
  edge.target_id = "ghost";
  auto stored = insert_or_replace_edge(conn(), edge);
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "FOREIGN KEY constraint failed");
  EXPECT_FALSE(conn().in_transaction());
  EXPECT_EQ(edges_dump(), "");
}

// ---------------------------------------------------------------- handles

TEST_F(EdgeRowsTest, NodeCenterCountsAMissingSizeAs200By80) {
  place_node("plain", 0, 0);
  place_node("sized", 0, 0, 300, 120);
  // Width and height fall back separately. This node has width 50 and no height, so its centre is
  // (10 + 50/2, 20 + 80/2) = (35, 60).
  place_node("half", 10, 20, 50);
  EXPECT_EQ(node_center(conn(), "plain"), std::pair(100.0, 40.0));
  EXPECT_EQ(node_center(conn(), "sized"), std::pair(150.0, 60.0));
  EXPECT_EQ(node_center(conn(), "half"), std::pair(35.0, 60.0));
  EXPECT_EQ(node_center(conn(), "missing"), std::nullopt);
  // A position that is not a number gives no centre, just like a node that does not exist.
  exec("UPDATE nodes SET x = 'left' WHERE id = 'plain'");
  EXPECT_EQ(node_center(conn(), "plain"), std::nullopt);
}

TEST(EdgeHandles, TableOfOffsets) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double dx, dy;
    const char* source;
    const char* target;
  };
  // The offset runs from source to target, with y growing downwards. The horizontal pair wins when
  // |dx| is at least |dy|, so (50, -50) gives right and left, while (-10, 20) goes vertical. A
  // zero offset counts as rightwards. Comparisons with NaN are false, so a NaN on either axis
  // falls to the vertical pair, and a NaN dy ends at "top".
  for (const Case& c : std::vector<Case>{{0, 0, "right", "left"},
                                         {50, -50, "right", "left"},
                                         {-50, 50, "left", "right"},
                                         {-30, 10, "left", "right"},
                                         {-10, 20, "bottom", "top"},
                                         {0, 5, "bottom", "top"},
                                         {0, -5, "top", "bottom"},
                                         {nan, 5, "bottom", "top"},
                                         {nan, -5, "top", "bottom"},
                                         {5, nan, "top", "bottom"},
                                         {nan, nan, "top", "bottom"}}) {
    auto [s, t] = edge_handles_for_offset(c.dx, c.dy);
    EXPECT_EQ(s, c.source) << c.dx << "," << c.dy;
    EXPECT_EQ(t, c.target) << c.dx << "," << c.dy;
  }
}

TEST_F(EdgeRowsTest, AssignHandlesFromNodePositions) {
  // Equal sizes, so the centres differ by the positions.
  place_node("o", 0, 0, 100, 100);
  place_node("right", 300, 0, 100, 100);
  place_node("below", 0, 300, 100, 100);
  place_node("above", 0, -5, 100, 100);
  place_node("diag", 50, -50, 100, 100);
  // Without a size the source counts as 200 × 80: its centre (100, 40) is left of and above
  // the centre (140, 110) of this node, mostly above; with no size at all it would be at (0, 0).
  place_node("unsized", 0, 0);
  // The offset is (40, 70), so the vertical pair wins. Were the source's centre at (0, 0), it
  // would be (140, 110) and the result would flip to right and left.
  place_node("small", 130, 100, 20, 20);
  struct Case {
    const char* source;
    const char* target;
    std::optional<std::string> want_source, want_target;
  };
  // "diag" has its centre at (100, 0) against (50, 50) for "o", a tie that goes to the horizontal
  // pair. If either node is missing, both handles stay unset.
  for (const Case& c : std::vector<Case>{{"o", "right", "right", "left"},
                                         {"o", "below", "bottom", "top"},
                                         {"o", "above", "top", "bottom"},
                                         {"o", "diag", "right", "left"},
                                         {"o", "o", "right", "left"},
                                         {"unsized", "small", "bottom", "top"},
                                         {"right", "o", "left", "right"},
                                         {"o", "missing", std::nullopt, std::nullopt},
                                         {"missing", "o", std::nullopt, std::nullopt}}) {
    CreateEdgeInput input = test::between(c.source, c.target);
    assign_edge_handles(conn(), input);
    EXPECT_EQ(input.source_handle, c.want_source) << c.source << "->" << c.target;
    EXPECT_EQ(input.target_handle, c.want_target) << c.source << "->" << c.target;
  }
}

TEST_F(EdgeRowsTest, AGivenHandleIsKept) {
  place_node("o", 0, 0);
  place_node("right", 300, 0);
  struct Case {
    std::optional<std::string> source, target;
  };
  // One given handle stops the choice for both ends, and an empty string counts as given.
  // Otherwise these nodes, 300 apart horizontally, would get right and left. The names "a" and "b"
  // show that unknown handle names are kept too.
  for (const Case& c : std::vector<Case>{
           {std::nullopt, "top"}, {"bottom", std::nullopt}, {"", std::nullopt}, {std::nullopt, ""}, {"a", "b"}}) {
    CreateEdgeInput input = test::between("o", "right", c.source, c.target);
    assign_edge_handles(conn(), input);
    EXPECT_EQ(input.source_handle, c.source);
    EXPECT_EQ(input.target_handle, c.target);
  }
}

}  // namespace
}  // namespace tes
