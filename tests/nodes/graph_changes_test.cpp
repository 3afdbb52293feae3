// The records changed since a mark, as the page's reload reads them instead of the whole lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/edges.hpp"
#include "commands/graph_changes.hpp"
#include "commands/node_attachments.hpp"
#include "commands/nodes.hpp"
#include "commands/regions.hpp"
#include "db/sqlite.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "records/inputs/region_inputs.hpp"
#include "records/node.hpp"
#include "records/region.hpp"
#include "support/edge_fixture.hpp"

namespace tes {
namespace {

using Strings = std::vector<std::string>;

// The ids come back sorted, so a comparison does not depend on the order in which the answer lists
// its records.
template <class R>
Strings ids_of(const std::vector<R>& records) {
  Strings ids;
  for (const R& r : records) ids.push_back(r.id);
  std::ranges::sort(ids);
  return ids;
}

// The id must be present: the search result is dereferenced unchecked. The record is returned as a
// copy, so a temporary list may be passed in.
template <class R>
R find_by_id(const std::vector<R>& records, const std::string& id) {
  return *std::ranges::find(records, id, &R::id);
}

class GraphChangesTest : public test::EdgeFixture {
 protected:
  // Nodes go in before the edges, whose foreign keys name them. Tests start with the path a→b→c.
  void SetUp() override {
    EdgeFixture::SetUp();
    for (const char* id : {"a", "b", "c"}) insert_node(id);
    insert_edge("ab", "a", "b");
    insert_edge("bc", "b", "c");
  }

  // A fresh mark: asked for with none, the answer is a reset that carries it.
  std::string mark() {
    GraphChanges first = get_graph_changes(state, std::nullopt).value();
    EXPECT_TRUE(first.reset);
    return first.mark;
  }

  GraphChanges since(const std::string& mark) { return get_graph_changes(state, mark).value(); }
};

TEST_F(GraphChangesTest, ChangedRecordsAreTheListsOwnAndRemovedOnesComeByIdWithTheirCascades) {
  const std::string start = mark();
  // Asking with an up-to-date mark is not a reset: the same mark comes back with empty lists.
  GraphChanges nothing = since(start);
  EXPECT_FALSE(nothing.reset);
  EXPECT_EQ(nothing.mark, start);
  EXPECT_TRUE(nothing.nodes.empty() && nothing.edges.empty() && nothing.regions.empty());

  // Plain SQL on the tab's connection must be noticed too, not only changes made through commands.
  exec("UPDATE nodes SET title = 'renamed' WHERE id = 'a'");
  ASSERT_TRUE(add_node_link(state, {"b", "https://b", "B"}));  // a sub-row counts as its node's change
  // This edge is both created and deleted after the mark, so it must show up among the removed ids
  // and not among the changed edges.
  ASSERT_TRUE(create_edge(state, test::between("c", "a")));
  TesRegion region = create_region(state, CreateRegionInput{"R", 1, 2, 30, 40, std::nullopt}).value();
  ASSERT_TRUE(delete_node(state, "c"));  // takes bc and the new c→a with it

  GraphChanges changes = since(start);
  ASSERT_FALSE(changes.reset);
  EXPECT_NE(changes.mark, start);
  // a is here for its title and b for its link; c changed by being deleted, so it is listed only
  // as removed.
  EXPECT_EQ(ids_of(changes.nodes), (Strings{"a", "b"}));
  EXPECT_TRUE(changes.edges.empty());
  EXPECT_EQ(changes.regions, std::vector<TesRegion>{region});
  EXPECT_EQ(changes.removed_node_ids, Strings{"c"});
  // Two are bc and the new c→a. The test does not keep the id of the new edge, so it checks the
  // count and looks up bc alone.
  EXPECT_EQ(changes.removed_edge_ids.size(), 2u);
  EXPECT_NE(std::ranges::find(changes.removed_edge_ids, "bc"), changes.removed_edge_ids.end());
  EXPECT_TRUE(changes.removed_region_ids.empty());
  // Each changed record is the one the whole list holds.
  const auto nodes = get_all_nodes(state).value();
  for (const TesNode& node : changes.nodes) EXPECT_EQ(node, find_by_id(nodes, node.id));
  EXPECT_EQ(find_by_id(changes.nodes, "b").links.size(), 1u);

  // From the new mark only what came after it.
  ASSERT_TRUE(update_edge(state, UpdateEdgeInput{.id = "ab", .label = "x"}));
  GraphChanges later = since(changes.mark);
  ASSERT_FALSE(later.reset);
  EXPECT_TRUE(later.nodes.empty());
  ASSERT_EQ(later.edges.size(), 1u);
  EXPECT_EQ(later.edges[0], find_by_id(get_all_edges(state).value(), std::string("ab")));
}

// The cases share one database and run in order, so what one damages is still there for the next
// unless the reset mends it.
TEST_F(GraphChangesTest, AMarkThatTheLogCannotAnswerForIsAReset) {
  struct Case {
    const char* name;
    // Takes a fresh mark, does any damage, and returns the mark to ask with.
    std::function<std::string(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"not a mark", [](const std::string&) { return std::string("nonsense"); }},
      {"another log's", [](const std::string& m) { return "x" + m; }},
      {"ahead of the log", [](const std::string& m) { return m + "9"; }},
      {"a trigger gone",
       [this](const std::string& m) {
         // Temp triggers belong to one connection. Without this one, updates of nodes could go
         // unrecorded, so the old mark cannot be relied on.
         exec("DROP TRIGGER temp.tes_changed_nodes_upd");
         return m;
       }},
      {"a write from another connection",
       [this](const std::string& m) {
         // The first connection's temp triggers do not fire for writes made through this one.
         db::Connection other = db::Connection::open(dir / "tab-1.db").value();
         EXPECT_TRUE(other.exec("UPDATE nodes SET title = 'elsewhere' WHERE id = 'a'"));
         return m;
       }},
      {"too many changes",
       [this](const std::string& m) {
         // The recursion yields i from 1 up to the limit itself, so a limit of 3 would insert n1,
         // n2 and n3. Exactly that many changes must already give a reset.
         exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
              std::to_string(kMaxChangedRecords) +
              ") INSERT INTO nodes (id, title, date_added) SELECT 'n' || i, 't', '2025' FROM k");
         return m;
       }},
  };
  for (const Case& c : cases) {
    // The mark is taken before the case's function runs, so the damage always falls after it.
    const std::string given = c.make(mark());
    GraphChanges answer = since(given);
    EXPECT_TRUE(answer.reset) << c.name;
    EXPECT_TRUE(answer.nodes.empty() && answer.removed_node_ids.empty()) << c.name;
    // The reset's mark answers from then on.
    EXPECT_FALSE(since(answer.mark).reset) << c.name;
  }
}

}  // namespace
}  // namespace tes
