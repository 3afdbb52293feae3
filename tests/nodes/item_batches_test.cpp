// Deleting, restoring and moving many nodes and edges at once, each in one transaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "commands/edges.hpp"
#include "commands/item_batches.hpp"
#include "commands/node_attachments.hpp"
#include "commands/node_display.hpp"
#include "commands/nodes.hpp"
#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/inputs/item_inputs.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "support/edge_fixture.hpp"

namespace tes {
namespace {

using Strings = std::vector<std::string>;

class ItemBatchesTest : public test::EdgeFixture {
 protected:
  std::vector<TesNode> nodes_by_id() {
    auto nodes = get_all_nodes(state).value();
    std::ranges::sort(nodes, {}, &TesNode::id);
    return nodes;
  }

  // Edges by id; a restored edge's values get new ids, so their ids are left out.
  std::vector<TesEdge> edges_by_id() {
    auto edges = get_all_edges(state).value();
    std::ranges::sort(edges, {}, &TesEdge::id);
    for (TesEdge& edge : edges)
      for (EdgeParamValue& value : edge.param_values) value.id.clear();
    return edges;
  }

  // Nodes a, b, c (a with a value, a link and a media item) and edges a→b (with a value), b→c, c→a.
  void SetUp() override {
    EdgeFixture::SetUp();
    for (const char* id : {"a", "b", "c"}) insert_node(id);
    exec("INSERT INTO node_param_values (id, node_id, param_def_id, value) VALUES ('va', 'a', '" + node_def_ids()[0] +
         "', 'v')");
    ASSERT_TRUE(add_node_link(state, {"a", "https://a", "A"}));
    ASSERT_TRUE(add_node_media(state, {"a", "one", "1.png", "file", "image", true}));
    insert_edge("ab", "a", "b");
    insert_edge("bc", "b", "c");
    insert_edge("ca", "c", "a");
    insert_value("ev", "ab", edge_def_id(), "x");
  }
};

TEST_F(ItemBatchesTest, DeleteThenRestoreBringsEveryRecordBack) {
  const auto nodes = nodes_by_id();
  const auto edges = edges_by_id();
  // a and b go, and with them ab, bc and ca; no edge is left.
  ASSERT_EQ(delete_items(state, ItemIds{{"a", "b"}, {"bc", "unknown"}}), Status{});
  EXPECT_EQ(texts("SELECT id FROM nodes"), Strings{"c"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM edges"), 0);
  for (const char* table : {"node_links", "node_media", "node_param_values", "edge_param_values"})
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;

  std::vector<TesNode> gone;
  std::ranges::copy_if(nodes, std::back_inserter(gone), [](const TesNode& n) { return n.id != "c"; });
  ASSERT_EQ(restore_items(state, ItemRecords{gone, edges}), Status{});
  EXPECT_EQ(nodes_by_id(), nodes);
  EXPECT_EQ(edges_by_id(), edges);
  EXPECT_FALSE(conn().in_transaction());
}

TEST_F(ItemBatchesTest, ARestoreThatFailsWritesNothing) {
  const auto nodes = get_all_nodes(state).value();
  ASSERT_EQ(delete_items(state, ItemIds{{"a"}, {}}), Status{});
  TesNode a = *std::ranges::find(nodes, std::string("a"), &TesNode::id);
  // The second edge names a node that does not exist: the foreign key refuses it, and the node
  // and the first edge written before it are rolled back.
  auto failed =
      restore_items(state, ItemRecords{{a}, {test::edge_record("ab", "a", "b"), test::edge_record("x", "a", "gone")}});
  EXPECT_NE(failed, Status{});
  EXPECT_EQ(texts("SELECT id FROM nodes ORDER BY id"), (Strings{"b", "c"}));
  EXPECT_EQ(texts("SELECT id FROM edges"), Strings{"bc"});
  EXPECT_FALSE(conn().in_transaction());
}

TEST_F(ItemBatchesTest, StagedPiecesAreWrittenWithTheLastInOneTransaction) {
  const auto nodes = nodes_by_id();
  const auto edges = edges_by_id();
  ASSERT_EQ(delete_items(state, ItemIds{{"a", "b", "c"}, {}}), Status{});
  ASSERT_EQ(stage_restore_items(state, "one", ItemRecords{{nodes[0], nodes[1]}, {}}), Status{});
  ASSERT_EQ(stage_restore_items(state, "one", ItemRecords{{nodes[2]}, {edges[0]}}), Status{});
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes"), 0);  // kept, not yet written
  ASSERT_EQ(restore_items(state, ItemRecords{{}, {edges.begin() + 1, edges.end()}}, "one"), Status{});
  EXPECT_EQ(nodes_by_id(), nodes);
  EXPECT_EQ(edges_by_id(), edges);
  // The pieces went with the restore that ended them.
  ASSERT_EQ(delete_items(state, ItemIds{{"a", "b", "c"}, {}}), Status{});
  ASSERT_EQ(restore_items(state, ItemRecords{{nodes[0]}, {}}, "one"), Status{});
  EXPECT_EQ(texts("SELECT id FROM nodes"), Strings{"a"});
}

TEST_F(ItemBatchesTest, AStagedRestoreWritesNothingWhenOnePieceFailsOrTheTabChanged) {
  const auto nodes = nodes_by_id();
  ASSERT_EQ(delete_items(state, ItemIds{{"a", "b", "c"}, {}}), Status{});
  // The last piece names a node that does not exist: the staged ones are rolled back with it.
  ASSERT_EQ(stage_restore_items(state, "x", ItemRecords{{nodes[0]}, {}}), Status{});
  EXPECT_NE(restore_items(state, ItemRecords{{}, {test::edge_record("x", nodes[0].id, "gone")}}, "x"), Status{});
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes"), 0);
  EXPECT_FALSE(conn().in_transaction());

  // The first pieces went to this tab, the last comes while another is active: none is written.
  ASSERT_EQ(stage_restore_items(state, "y", ItemRecords{{nodes[0]}, {}}), Status{});
  std::filesystem::copy_file(template_db(), dir / "tab-2.db");
  {
    auto app = state.lock();
    app->tabs.emplace("t2", OpenTab{"t2", "Two", std::nullopt, 1, db::Connection::open(dir / "tab-2.db").value(),
                                    std::nullopt, false});
    app->active_tab_id = "t2";
  }
  EXPECT_EQ(restore_items(state, ItemRecords{{nodes[1]}, {}}, "y").error(),
            "The active tab changed during the restore");
  EXPECT_EQ(get_all_nodes(state).value().size(), 0u);
  state.lock()->active_tab_id = kTab;
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes"), 0);
  // What the other tab held is gone with the failure.
  ASSERT_EQ(restore_items(state, ItemRecords{{nodes[2]}, {}}, "y"), Status{});
  EXPECT_EQ(texts("SELECT id FROM nodes"), Strings{nodes[2].id});
}

TEST_F(ItemBatchesTest, MovesAndRaisesInOneCall) {
  NodeMovesInput moves{{{"a", 10, 20}, {"b", -5.5, 0}, {"nobody", 1, 1}}, {{"a", 7}, {"nobody", 9}}};
  ASSERT_EQ(move_and_raise_nodes(state, moves), Status{});
  EXPECT_EQ(texts("SELECT id || ':' || x || ',' || y || ',' || z_order FROM nodes ORDER BY id"),
            (Strings{"a:10.0,20.0,7", "b:-5.5,0.0,0", "c:0.0,0.0,0"}));
}

TEST_F(ItemBatchesTest, WithoutAnActiveTabNothingRuns) {
  state.lock()->active_tab_id = "";
  EXPECT_EQ(delete_items(state, ItemIds{{"a"}, {}}).error(), "No active tab");
  EXPECT_EQ(restore_items(state, ItemRecords{}).error(), "No active tab");
  EXPECT_EQ(move_and_raise_nodes(state, NodeMovesInput{}).error(), "No active tab");
}

}  // namespace
}  // namespace tes
