#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/tabs.hpp"
#include "app_fixture.hpp"
#include "commands/graph_export.hpp"
#include "db/sqlite.hpp"
#include "records/field_table.hpp"

namespace tes {
namespace {

using TabsTest = test::AppFixture;

std::vector<std::string> ids(const std::vector<TabInfo>& infos) {
  std::vector<std::string> out;
  out.reserve(infos.size());
  for (const auto& i : infos) out.push_back(i.id);
  return out;
}

TEST_F(TabsTest, NoActiveTabWhenNoneOrUnknown) {
  EXPECT_EQ(active_connection(state).error(), "No active tab");
  EXPECT_EQ(records::to_text(sorted_tab_infos(state)), "[]");
  compute_tab_dirty(state, graph_hash_of);

  add_tab("a", 0);
  EXPECT_EQ(active_connection(state).error(), "No active tab");  // empty id
  state.active_tab_id = "gone";
  EXPECT_EQ(active_connection(state).error(), "No active tab");
  for (const TabInfo& info : sorted_tab_infos(state)) EXPECT_FALSE(info.is_active);

  state.active_tab_id = "a";
  db::Connection* conn = active_connection(state).value();
  EXPECT_EQ(conn, &state.tabs.at("a").connection);
}

TEST_F(TabsTest, TabListIsSortedByOrderAndWrittenCompact) {
  add_tab("five", 5);
  add_tab("zero", 0, "/maps/z.tessarin");
  add_tab("two", 2);
  add_tab("two-b", 2);
  add_tab("big", UINT64_MAX);
  state.active_tab_id = "zero";
  state.tabs.at("two").dirty = true;
  auto infos = sorted_tab_infos(state);
  ASSERT_EQ(infos.size(), 5u);
  EXPECT_EQ(infos[0].id, "zero");
  EXPECT_TRUE(infos[1].id == "two" || infos[1].id == "two-b");
  EXPECT_TRUE(infos[2].id == "two" || infos[2].id == "two-b");
  EXPECT_EQ(infos[3].id, "five");
  EXPECT_EQ(infos[4].id, "big");
  EXPECT_EQ(
      records::to_text(std::vector<TabInfo>{infos[0], infos[4]}),
      R"([{"id":"zero","name":"Tab zero","savePath":"/maps/z.tessarin","order":0,"isActive":true,"dirty":false},)"
      R"({"id":"big","name":"Tab big","savePath":null,"order":18446744073709551615,"isActive":false,"dirty":false}])");
  EXPECT_EQ(
      records::to_text(TabInfo{"q\"\n", "\u00e9", {}, 1, false, true}),
      "{\"id\":\"q\\\"\\n\",\"name\":\"\u00e9\",\"savePath\":null,\"order\":1,\"isActive\":false,\"dirty\":true}");
}

// A stand-in for the graph hash: the number of nodes, or none when the table cannot be read.
std::optional<std::uint64_t> node_count_hash(db::Connection& conn) {
  auto n = conn.query_value<std::int64_t>("SELECT count(*) FROM nodes");
  if (!n) return std::nullopt;
  return static_cast<std::uint64_t>(*n);
}

TEST_F(TabsTest, DirtyFlagFollowsTheActiveTabsHash) {
  OpenTab& active = add_tab("a", 0);
  OpenTab& other = add_tab("b", 1);
  state.active_tab_id = "a";
  other.dirty = true;

  compute_tab_dirty(state, node_count_hash);  // no table yet: the export fails, nothing changes
  EXPECT_FALSE(active.dirty);

  ASSERT_TRUE(active.connection.exec("CREATE TABLE nodes (id TEXT)").has_value());
  compute_tab_dirty(state, node_count_hash);  // no saved hash: dirty
  EXPECT_TRUE(active.dirty);

  active.saved_hash = 0;
  compute_tab_dirty(state, node_count_hash);  // set dirty by the interface, hashes equal: cleared
  EXPECT_FALSE(active.dirty);

  ASSERT_TRUE(active.connection.exec("INSERT INTO nodes VALUES ('n')").has_value());
  compute_tab_dirty(state, node_count_hash);
  EXPECT_TRUE(active.dirty);
  EXPECT_TRUE(other.dirty);  // only the active tab is recomputed
  EXPECT_EQ(ids(sorted_tab_infos(state)), (std::vector<std::string>{"a", "b"}));

  // A database without tables has no graph export, so the real hash leaves the flag as it is.
  compute_tab_dirty(state, graph_hash_of);
  EXPECT_TRUE(active.dirty);
}

int counted_hashes = 0;
std::optional<std::uint64_t> counted_node_count_hash(db::Connection& conn) {
  ++counted_hashes;
  return node_count_hash(conn);
}

// A check after another with nothing written between them takes the last check's hash
// instead of reading the graph again; after a write it hashes afresh.
TEST_F(TabsTest, DirtyCheckHashesOnlyAfterAWrite) {
  OpenTab& tab = add_tab("a", 0);
  state.active_tab_id = "a";
  ASSERT_TRUE(tab.connection.exec("CREATE TABLE nodes (id TEXT)").has_value());
  tab.saved_hash = 0;
  counted_hashes = 0;
  compute_tab_dirty(state, counted_node_count_hash);
  EXPECT_FALSE(tab.dirty);
  EXPECT_EQ(counted_hashes, 1);

  ASSERT_TRUE(tab.connection.exec("INSERT INTO nodes VALUES ('n')").has_value());
  for (int check = 0; check < 3; ++check) {
    tab.dirty = false;  // the interface's own flag does not stand in for the hash
    compute_tab_dirty(state, counted_node_count_hash);
    EXPECT_TRUE(tab.dirty);
  }
  EXPECT_EQ(counted_hashes, 2);

  tab.saved_hash = 1;  // saved since: the same content now matches
  compute_tab_dirty(state, counted_node_count_hash);
  EXPECT_FALSE(tab.dirty);
  EXPECT_EQ(counted_hashes, 2);

  ASSERT_TRUE(tab.connection.exec("DELETE FROM nodes").has_value());
  compute_tab_dirty(state, counted_node_count_hash);
  EXPECT_TRUE(tab.dirty);
  EXPECT_EQ(counted_hashes, 3);
}

}  // namespace
}  // namespace tes
