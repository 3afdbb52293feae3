// Commands of other areas reached through the table: arguments arrive as read, answers are
// written by the records' writers, body errors pass unchanged, events reach the app handle.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/event_sink.hpp"
#include "app/managed_states.hpp"
#include "db/schema.hpp"
#include "db/sqlite.hpp"
#include "dispatch/command_row.hpp"
#include "dispatch_support.hpp"
#include "support/temp_dir.hpp"

namespace tes::dispatch {
namespace {

using test::answer_text;
using test::dispatch;

// Keeps events in the order they were emitted, so a test can count them and compare a payload with
// the command's answer. The name arrives as a view and is stored as a string of its own, which
// stays valid after emit returns.
struct RecordingSink final : EventSink {
  std::vector<std::pair<std::string, std::string>> events;
  void emit(std::string_view name, std::string payload) override { events.emplace_back(name, std::move(payload)); }
};

// Each test gets its own directory and database with a single open tab, "tab-1", which is also the
// active one. Members are destroyed in reverse order, so states goes before the directory that
// holds the database file.
class GraphCommands : public ::testing::Test {
 protected:
  test::TempDir dir;
  ManagedStates states;
  RecordingSink sink;
  // Points at the two members above, so it must be declared after them. SetUp fills states later,
  // and the commands see that through the pointer.
  DispatchContext context{&states, &sink};

  // A fatal failure here makes the framework skip the test body, so no test runs on a half-built
  // state. The schema is set up while the connection is still local, because it is moved into the
  // tab at the end.
  void SetUp() override {
    auto conn = db::Connection::open(dir / "tab-1.db");
    ASSERT_TRUE(conn) << conn.error();
    ASSERT_TRUE(db::init_schema(*conn));
    states.app_state = std::make_shared<SharedAppState>();
    states.change_bus = std::make_shared<ChangeBus>();
    // This handle keeps the state locked until SetUp returns. It must not outlive it, since the
    // commands called by the tests lock the same state.
    auto app = states.app_state->lock();
    app->projects_dir = dir.path();
    app->active_tab_id = "tab-1";
    app->tabs.emplace("tab-1", OpenTab{"tab-1", "Tab", std::nullopt, 0, std::move(*conn), std::nullopt, false});
  }

  // Checks that the name is in the table and that the callback ran exactly once, then returns the
  // text. An unknown name yields "ERR no answer", the default that dispatch leaves in place.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  std::string call(std::string_view name, std::string_view args) {
    auto d = dispatch(name, args, context);
    EXPECT_TRUE(d.known) << name;
    EXPECT_EQ(d.answers, 1) << name;
    return answer_text(d);
  }
};

// Follows one node from creation to deletion. Whole numbers go in as 1 and must come out as 1.0,
// so the checks are on the text and not on parsed values.
TEST_F(GraphCommands, NodeRoadWithFloatsAsWritten) {
  auto created = call("create_node", R"({"input":{"title":"A","x":1,"y":2}})");
  ASSERT_TRUE(created.starts_with("{\"id\":\"")) << created;
  // The prefix {"id":" is 7 characters long, so the id runs from index 7 to the next quote. The
  // assertion above guarantees that prefix.
  std::string id = created.substr(7, created.find('"', 7) - 7);
  EXPECT_NE(created.find("\"x\":1.0,\"y\":2.0"), std::string::npos) << created;

  // Only the width is sent; the height that was left out is answered as null.
  auto sized = call("set_node_size", "{\"id\":\"" + id + "\",\"width\":120}");
  EXPECT_NE(sized.find("\"width\":120.0,\"height\":null"), std::string::npos) << sized;
  EXPECT_EQ(call("set_node_pinned", "{\"id\":\"" + id + "\",\"pinned\":true}"), "null");
  // Positions are [id, x, y] triples here, while move_and_raise_nodes takes objects with named
  // fields.
  EXPECT_EQ(call("update_node_positions", "{\"positions\":[[\"" + id + "\",5,6]]}"), "null");
  auto listed = call("get_all_nodes", "{}");
  EXPECT_NE(listed.find("\"x\":5.0,\"y\":6.0"), std::string::npos) << listed;
  EXPECT_NE(listed.find("\"isPinned\":true"), std::string::npos) << listed;
  EXPECT_EQ(call("delete_node", "{\"id\":\"" + id + "\"}"), "null");
  EXPECT_EQ(call("get_all_nodes", "{}"), "[]");
}

// The text of get_all_nodes is fed back as the input of a restore and must then be listed again
// character for character. This ties the reader of node records to their writer: a field that one
// of them drops would show up here.
TEST_F(GraphCommands, ManyItemsRoad) {
  auto node = call("create_node", R"({"input":{"title":"A","x":1,"y":2}})");
  std::string id = node.substr(7, node.find('"', 7) - 7);
  EXPECT_EQ(
      call("move_and_raise_nodes", "{\"moves\":{\"positions\":[{\"id\":\"" + id +
                                       "\",\"x\":5,\"y\":6}],\"zOrders\":[{\"id\":\"" + id + "\",\"zOrder\":3}]}}"),
      "null");
  auto moved = call("get_all_nodes", "{}");
  EXPECT_NE(moved.find("\"x\":5.0,\"y\":6.0"), std::string::npos) << moved;
  EXPECT_NE(moved.find("\"zOrder\":3"), std::string::npos) << moved;
  EXPECT_EQ(call("delete_items", "{\"items\":{\"nodeIds\":[\"" + id + "\"],\"edgeIds\":[]}}"), "null");
  EXPECT_EQ(call("get_all_nodes", "{}"), "[]");
  // The listing is already a JSON array, so it is spliced in without quotes.
  EXPECT_EQ(call("restore_items", "{\"items\":{\"nodes\":" + moved + ",\"edges\":[]}}"), "null");
  EXPECT_EQ(call("get_all_nodes", "{}"), moved);
  // In pieces: the staged ones are written with the one that names their batch last.
  EXPECT_EQ(call("delete_items", "{\"items\":{\"nodeIds\":[\"" + id + "\"],\"edgeIds\":[]}}"), "null");
  // Staging answers null but writes nothing visible: the list is still empty on the next line. The
  // node appears only after restore_items names the same batch "b", although that call's own lists
  // are empty.
  EXPECT_EQ(call("stage_restore_items", "{\"batch\":\"b\",\"items\":{\"nodes\":" + moved + ",\"edges\":[]}}"), "null");
  EXPECT_EQ(call("get_all_nodes", "{}"), "[]");
  EXPECT_EQ(call("restore_items", R"({"items":{"nodes":[],"edges":[]},"batch":"b"})"), "null");
  EXPECT_EQ(call("get_all_nodes", "{}"), moved);
}

// Works only on answers whose first field is the id. For {"id":"abc", the closing quote is found
// at index 10, and 10 - 7 gives the 3 characters of abc.
std::string id_of(const std::string& answer) { return answer.substr(7, answer.find('"', 7) - 7); }

TEST_F(GraphCommands, EdgeAndRegionRoad) {
  auto a = id_of(call("create_node", R"({"input":{"title":"A","x":0,"y":0}})"));
  auto b = id_of(call("create_node", R"({"input":{"title":"B","x":400,"y":0}})"));
  auto edge = call("create_edge", "{\"input\":{\"sourceId\":\"" + a + "\",\"targetId\":\"" + b + "\"}}");
  ASSERT_TRUE(edge.starts_with("{\"id\":\"")) << edge;
  auto e = id_of(edge);
  // One handle is left out and the other is an explicit null; both must end up as null in the
  // answer.
  auto moved = call("reconnect_edge", "{\"id\":\"" + e + "\",\"sourceId\":\"" + b + "\",\"targetId\":\"" + a +
                                          "\",\"targetHandle\":null}");
  EXPECT_NE(moved.find("\"sourceHandle\":null,\"targetHandle\":null"), std::string::npos) << moved;
  EXPECT_EQ(call("delete_edge", "{\"id\":\"" + e + "\"}"), "null");
  EXPECT_EQ(call("get_all_edges", "{}"), "[]");

  auto region = call("create_region", R"({"input":{"title":"R","x":0,"y":0,"width":300,"height":200}})");
  ASSERT_TRUE(region.starts_with("{\"id\":\"")) << region;
  auto locked = call("set_region_locked", "{\"id\":\"" + id_of(region) + "\",\"locked\":true}");
  EXPECT_NE(locked.find("\"width\":300.0,\"height\":200.0"), std::string::npos) << locked;
  EXPECT_NE(locked.find("\"isLocked\":true"), std::string::npos) << locked;
}

// The graph holds no node "n", yet the answer is about the direction, so a bad direction is
// reported whatever the seed.
TEST_F(GraphCommands, BodyErrorsPassUnchanged) {
  EXPECT_EQ(call("trace", R"({"seedId":"n","direction":"sideways"})"),
            "ERR direction must be 'downstream' or 'upstream'");
  // The temporary handle gives the lock back at the end of this statement, so the next call can
  // take it. The tab itself stays open; only the id that selects it is emptied.
  states.app_state->lock()->active_tab_id.clear();
  EXPECT_EQ(call("get_all_nodes", "{}"), "ERR No active tab");
  EXPECT_EQ(call("get_graph_settings", "{}"), "ERR No active tab");
}

// Setting values are strings: "true" comes back in quotes, not as a JSON boolean, and an unknown
// key is null rather than an error.
TEST_F(GraphCommands, SettingsAndTabsThroughTheTable) {
  EXPECT_EQ(call("get_app_setting", R"({"key":"no_such_key"})"), "null");
  EXPECT_EQ(call("set_app_setting", R"({"key":"snap_to_grid","value":"true"})"), "null");
  EXPECT_EQ(call("get_app_setting", R"({"key":"snap_to_grid"})"), "\"true\"");
  EXPECT_EQ(call("set_display_name", R"({"name":"Ada"})"), "null");
  EXPECT_EQ(call("get_display_name", "{}"), "\"Ada\"");
  EXPECT_TRUE(call("get_graph_settings", "{}").starts_with("{"));

  auto renamed = call("rename_tab", R"({"id":"tab-1","name":"Renamed"})");
  EXPECT_TRUE(renamed.starts_with(R"([{"id":"tab-1","name":"Renamed",)")) << renamed;
  // The count of one also shows that the settings calls before the rename emitted nothing. It is
  // asserted because the next lines index the first event.
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].first, "tabs:changed");
  // The event carries the same text as the answer, so listeners and the caller see the same tab
  // list.
  EXPECT_EQ(sink.events[0].second, renamed);
  EXPECT_TRUE(call("set_tab_dirty", R"({"id":"tab-1","dirty":true})").ends_with(R"("dirty":true}])"));
  EXPECT_EQ(sink.events.size(), 1u);  // set_tab_dirty emits nothing
}

}  // namespace
}  // namespace tes::dispatch
