// POST /api/nodes/restore, which only the hosted-session server serves, on a test router
// behind the local layers: a deleted node comes back whole, a failure writes nothing, and a
// restore never deletes another record. The local API itself has no such route.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "http_api/api_fixture.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/local_api_server.hpp"
#include "http_api/node_routes.hpp"
#include "http_api/node_routes_fixture.hpp"
#include "http_api/router.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_server.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"
#include "support/http_client.hpp"

namespace tes::http_api {
namespace {

// Two servers work on the same app, events and bus: the inherited one has the full local API, this
// one only the restore route. A node can therefore be made and deleted through the first and
// brought back through the second, with the announcements of both in one place.
class NodeRestoreRoute : public test::NodeRoutesTest {
 protected:
  // The base comes first because the state is built from its events, app and bus. Port 0 lets the
  // system choose a free port, and the layers ask for that port, so the server must be bound
  // before it is started.
  void SetUp() override {
    NodeRoutesTest::SetUp();
    ApiState state{&events, app, bus};
    Router router;
    router.route("POST", "/api/nodes/restore", with_state(state, api_restore_node));
    auto bound = net::HttpServer::bind("127.0.0.1", 0, {.body_limit = http_readers::kSessionBodyLimit});
    // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on without
    // a server.
    ASSERT_TRUE(bound) << bound.error();
    restore_server = std::move(*bound);
    restore_server->start(local_api_layers(state, restore_server->port(), to_handler(std::move(router))));
  }
  // Sends to the restore server; json() and get() go to the inherited one.
  test::HttpAnswer restore(const std::string& body) {
    return GetParam()(restore_server->port(), {.method = "POST",
                                               .target = "/api/nodes/restore",
                                               .headers = {{"Content-Type", "application/json"}},
                                               .body = body});
  }
  // A node with a link, a media item and a parameter value, as stored.
  TesNode stored_node(const std::string& external_id) {
    auto a = json("POST", "/api/nodes",
                  R"({"title":"N","x":1,"y":2,"externalId":")" + external_id + R"(","paramValues":[{"paramDefId":")" +
                      node_def_ids().at(0) + R"(","value":"v","isEnabled":true,"showOnCard":false}]})");
    EXPECT_EQ(a.status, 201) << a.body;
    const std::string id = node_of(a).id;
    // The link and the media item are added by SQL, under ids made from the node's id, so that two
    // stored nodes do not clash.
    exec("INSERT INTO node_links (id, node_id, url, label) VALUES ('l-" + id + "', '" + id + "', 'https://x', NULL)");
    exec("INSERT INTO node_media (id, node_id, label, src, sort_order) VALUES ('m-" + id + "', '" + id +
         "', 'pic', 'https://x/p.png', 2)");
    events.sent.clear();
    changes();
    // Read again, because the create answer was given before the link and the media item existed.
    return node_of(get("/api/nodes/" + id));
  }
  // A member of the derived class is destroyed before those of the base, so this server goes
  // before the events its state points to.
  std::unique_ptr<net::HttpServer> restore_server;
};

TEST_P(NodeRestoreRoute, ADeletedNodeComesBackWhole) {
  const TesNode node = stored_node("k");
  // Without these checks the comparison below could pass on a node that has no children to lose.
  ASSERT_EQ(node.links.size(), 1u);
  ASSERT_EQ(node.media.size(), 1u);
  ASSERT_EQ(node.param_values.size(), 1u);
  // Taken while the node is still stored; after the delete this text is all that is left of it.
  const std::string body = records::to_text(node);
  ASSERT_EQ(send("DELETE", "/api/nodes/" + node.id).status, 204);
  // The delete was announced too; what follows counts the restore alone.
  events.sent.clear();
  changes();
  auto a = restore(body);
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(node_of(a), node);
  EXPECT_EQ(get("/api/nodes/" + node.id).body, body);
  EXPECT_EQ(graph_events(), 1u);
  // A restore is announced as created, though it answers 200 and not 201.
  EXPECT_EQ(changes(), std::vector<std::string>{"node/created"});
}

TEST_P(NodeRestoreRoute, AFailedRestoreWritesNothing) {
  TesNode node = stored_node("k");
  ASSERT_EQ(send("DELETE", "/api/nodes/" + node.id).status, 204);
  events.sent.clear();
  changes();
  // Each copy has one reference that points nowhere and is otherwise valid, so the rest of the
  // node could be written if the restore were not one unit.
  TesNode foreign_link = node;
  foreign_link.links[0].node_id = "nobody";
  TesNode foreign_def = node;
  foreign_def.param_values[0].param_def_id = "nope";
  for (const TesNode& bad : {foreign_link, foreign_def}) {
    auto a = restore(records::to_text(bad));
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.body, R"({"error":"FOREIGN KEY constraint failed"})");
  }
  // The delete had emptied all four tables, so any row found here was left by a failed restore.
  for (const char* table : {"nodes", "node_links", "node_media", "node_param_values"})
    EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table), 0) << table;
  EXPECT_TRUE(events.sent.empty());
  EXPECT_TRUE(changes().empty());
}

TEST_P(NodeRestoreRoute, ARestoreNeverDeletesAnotherRecord) {
  const TesNode kept = stored_node("k");
  TesNode other = stored_node("other");
  // Both edges touch "other". If a restore removed the stored row before writing it again, its
  // edges could be lost with it.
  add_edge("e-kept", kept.id, other.id);
  add_edge("e-other", other.id, other.id);
  // A record of another id whose external id the stored node holds.
  TesNode clash = kept;
  // With a new id, and its children cleared, the external id "k" is the only thing left to clash.
  // Replacing the row in conflict would delete "kept", so the request has to fail instead.
  clash.id = "clash";
  clash.links.clear();
  clash.media.clear();
  clash.param_values.clear();
  auto refused = restore(records::to_text(clash));
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(refused.body, R"({"error":"UNIQUE constraint failed: nodes.external_id"})");
  EXPECT_EQ(count("SELECT count(*) FROM nodes"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM edges"), 2);
  // Restoring a node that is still stored writes it in place: its edges stay.
  other.title = "Restored";
  auto a = restore(records::to_text(other));
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(node_of(a).title, "Restored");
  // The inner query sorts the ids, since group_concat by itself promises no order.
  EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM edges ORDER BY id)"), "e-kept,e-other");
  // Compares the whole node, so its link, media item and value must also have come through both
  // restores unchanged.
  EXPECT_EQ(node_of(get("/api/nodes/" + kept.id)), kept);
}

TEST_P(NodeRestoreRoute, TheLocalApiHasNoRestoreRoute) {
  const TesNode node = stored_node("k");
  auto a = json("POST", "/api/nodes/restore", records::to_text(node));
  // 405 and not 404: the path fits /api/nodes/{id}, with "restore" as the id, and that route takes
  // other methods but no POST.
  EXPECT_EQ(a.status, 405);
  EXPECT_TRUE(events.sent.empty());
}

// The restore server is called through the same parameter, so it too is tried over each protocol.
TES_INSTANTIATE_OVER_PROTOCOLS(NodeRestoreRoute);

}  // namespace
}  // namespace tes::http_api
