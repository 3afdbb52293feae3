// POST /api/nodes and POST /api/nodes/batch against a real server: the stored row with its
// defaults, the JSON forms answered, failures that store nothing and announce nothing, and a
// batch that is stored whole or not at all.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <vector>

#include "http_api/api_fixture.hpp"
#include "http_api/node_routes_fixture.hpp"
#include "records/node.hpp"
#include "support/event_stream_client.hpp"
#include "support/http_client.hpp"

namespace tes::http_api {
namespace {

using test::NodeRoutesTest;

// Adds nothing to the shared fixture; a type of its own gives these tests their own suite name and
// their own instantiation. They compare an answer both with the stored row and with a later GET,
// because an answer can look right while the row differs.
class NodeCreateRoutes : public NodeRoutesTest {};

TEST_P(NodeCreateRoutes, CreateStoresTheDefaultsAndAnswersTheNode) {
  // The coordinates are sent as integers and must come back as 1.0 and 2.0, the written form of a
  // floating-point field.
  auto a = json("POST", "/api/nodes", R"({"title":"A","x":1,"y":2})");
  ASSERT_EQ(a.status, 201) << a.body;
  EXPECT_EQ(*a.header("content-type"), "application/json");
  // The parts are looked up one by one because the id is generated anew for each node, so the
  // whole body cannot be a fixed text.
  for (const char* part : {R"("title":"A")", R"("x":1.0)", R"("y":2.0)", R"("kind":"standard")", R"("tags":[])",
                           R"("width":null)", R"("height":null)", R"("renderMarkdown":true)", R"("showThumbnail":true)",
                           R"("isPinned":false)", R"("zOrder":0)", R"("dataSource":null)", R"("externalId":null)"})
    EXPECT_NE(a.body.find(part), std::string::npos) << part << " in " << a.body;
  const TesNode node = node_of(a);
  EXPECT_TRUE(std::regex_match(node.id, std::regex(test::kUuidPattern))) << node.id;
  // The create answer and a later read must be the same bytes, so a client can keep the answer
  // without fetching the node again.
  EXPECT_EQ(get("/api/nodes/" + node.id).body, a.body);
  // Looks past the answer, where defaults could be filled in while writing. Empty tags are stored
  // as the text '[]', while a missing description, data source or width is NULL. A count of 1
  // means the one row meets every condition.
  EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE tags = '[]' AND kind = 'standard' AND description IS NULL AND "
                  "data_source IS NULL AND width IS NULL AND render_markdown = 1 AND show_thumbnail = 1 AND "
                  "is_pinned = 0 AND z_order = 0"),
            1);
  EXPECT_EQ(graph_events(), 1u);
  EXPECT_EQ(changes(), std::vector<std::string>{"node/created"});
}

TEST_P(NodeCreateRoutes, DataSourceIsStoredAsCompactJsonWithKeysInOrder) {
  // The body has spaces and puts "z" before "a", so storing the received text unchanged would fail
  // the next check.
  auto a = json("POST", "/api/nodes", R"({"title":"A","x":0,"y":0,"dataSource": {"z": 1, "a": [true, null]}})");
  ASSERT_EQ(a.status, 201) << a.body;
  EXPECT_EQ(text("SELECT data_source FROM nodes"), R"({"a":[true,null],"z":1})");
  // The same compact text stands in the answer as JSON, not as a quoted string.
  EXPECT_NE(a.body.find(R"("dataSource":{"a":[true,null],"z":1})"), std::string::npos) << a.body;
  // A JSON null must become SQL NULL, not the four-letter text "null", which IS NULL would not
  // match.
  ASSERT_EQ(json("POST", "/api/nodes", R"({"title":"B","x":0,"y":0,"dataSource":null})").status, 201);
  EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE title = 'B' AND data_source IS NULL"), 1);
}

TEST_P(NodeCreateRoutes, FailedCreatesStoreAndAnnounceNothing) {
  ASSERT_EQ(json("POST", "/api/nodes", R"({"title":"First","x":0,"y":0,"externalId":"k"})").status, 201);
  // The first create succeeded and was announced; emptying both records lets the checks below
  // expect nothing at all.
  events.sent.clear();
  changes();
  // The first body breaks a rule of the node row itself. The second has a valid node and fails at
  // its parameter value, so it shows whether a node already written is taken back.
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {R"({"title":"Again","x":0,"y":0,"externalId":"k"})",
       R"({"error":"UNIQUE constraint failed: nodes.external_id"})"},
      {R"({"title":"Orphan","x":0,"y":0,"paramValues":[{"paramDefId":"nope","value":"1","isEnabled":true,"showOnCard":false}]})",
       R"({"error":"FOREIGN KEY constraint failed"})"},
  };
  for (const auto& c : cases) {
    auto a = json("POST", "/api/nodes", c.body);
    EXPECT_EQ(a.status, 500) << c.body;
    EXPECT_EQ(a.body, c.error);
  }
  // Only "First" may be left: a count of 2 would mean that "Orphan" outlived its refused value.
  EXPECT_EQ(count("SELECT count(*) FROM nodes"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM node_param_values"), 0);
  EXPECT_TRUE(events.sent.empty());
  EXPECT_TRUE(changes().empty());
  // Nodes without an external id never collide.
  EXPECT_EQ(json("POST", "/api/nodes", R"({"title":"B","x":0,"y":0})").status, 201);
  // A node created without an external id holds NULL there, and a UNIQUE column in SQLite takes
  // any number of NULLs.
  EXPECT_EQ(json("POST", "/api/nodes", R"({"title":"C","x":0,"y":0})").status, 201);
}

TEST_P(NodeCreateRoutes, OneDefinitionTwiceKeepsOneRowWithTheLaterValues) {
  // at() throws if there is no definition, so the test fails here and not on a body with a broken
  // id.
  const std::string def = node_def_ids().at(0);
  // The two entries differ in all three fields, so the row that is left shows for each field which
  // entry it came from, and a mix of both would be noticed.
  auto a = json("POST", "/api/nodes",
                R"({"title":"A","x":0,"y":0,"paramValues":[{"paramDefId":")" + def +
                    R"(","value":"1","isEnabled":false,"showOnCard":false},{"paramDefId":")" + def +
                    R"(","value":"2","isEnabled":true,"showOnCard":true}]})");
  ASSERT_EQ(a.status, 201) << a.body;
  const TesNode node = node_of(a);
  ASSERT_EQ(node.param_values.size(), 1u);
  EXPECT_EQ(node.param_values[0].value, "2");
  EXPECT_TRUE(node.param_values[0].is_enabled);
  EXPECT_TRUE(node.param_values[0].show_on_card);
  // The table is counted as well, since a second row could be hidden by the way the node is read.
  EXPECT_EQ(count("SELECT count(*) FROM node_param_values"), 1);
}

TEST_P(NodeCreateRoutes, BatchAnswersTheNewNodesInBodyOrder) {
  // The stream is opened before the first POST, so that neither event can be sent while nobody
  // listens. It uses the protocol under test, told by comparing the parameter with the HTTP/1
  // sender.
  auto stream = (GetParam() == &test::http1 ? test::open_event_stream_http1 : test::open_event_stream_http2)(
      server->port(), {.method = "GET", .target = "/api/events"});
  // The middle node is given as an array, its fields by position, and may stand beside objects in
  // one list.
  auto a = json(
      "POST", "/api/nodes/batch",
      R"([{"title":"One","x":1,"y":1},["Two",null,null,2,2,null,null,null],{"title":"Three","x":3,"y":3,"tags":["t"]}])");
  ASSERT_EQ(a.status, 201) << a.body;
  const auto nodes = nodes_of(a);
  ASSERT_EQ(nodes.size(), 3u);
  // Titles are compared by index, as the caller can match its new nodes to the answer only by
  // their place in the list.
  EXPECT_EQ(nodes[0].title, "One");
  EXPECT_EQ(nodes[1].title, "Two");
  EXPECT_EQ(nodes[2].title, "Three");
  EXPECT_EQ(nodes[2].tags, std::vector<std::string>{"t"});
  EXPECT_NE(nodes[0].id, nodes[1].id);
  EXPECT_NE(nodes[1].id, nodes[2].id);
  EXPECT_EQ(count("SELECT count(*) FROM nodes"), 3);
  // One event for the whole batch, not one for each of the three nodes.
  EXPECT_EQ(graph_events(), 1u);
  EXPECT_EQ(changes(), std::vector<std::string>{"node/created"});

  auto empty = json("POST", "/api/nodes/batch", "[]");
  EXPECT_EQ(empty.status, 201);
  EXPECT_EQ(empty.body, "[]");
  // The count was not cleared and so goes from 1 to 2, while changes() gives only the new entry:
  // an empty batch is announced like a full one.
  EXPECT_EQ(graph_events(), 2u);
  EXPECT_EQ(changes(), std::vector<std::string>{"node/created"});
  // In an event stream the blank line ends an event, so the text covers one whole event.
  const std::string created = "data: {\"kind\":\"node\",\"action\":\"created\"}\n\n";
  const std::string& seen = stream->read_until(
      [&](const std::string& b) {
        // The second search starts one character past the first hit, so the same event is not
        // counted twice.
        return b.find(created) != std::string::npos && b.find(created, b.find(created) + 1) != std::string::npos;
      },
      std::chrono::seconds(5));
  // The two events must follow each other directly; an event of another kind between them would
  // break the joined text.
  EXPECT_NE(seen.find(created + created), std::string::npos) << seen;
}

TEST_P(NodeCreateRoutes, BatchAnswersEachNodeAsItReadsBack) {
  const std::vector<std::string> defs = node_def_ids();
  // Stops the test before defs[0] and defs[1] are read from a list that is too short.
  ASSERT_GE(defs.size(), 2u);
  const auto value = [](const std::string& def, const char* v) {
    return R"({"paramDefId":")" + def + R"(","value":")" + v + R"(","isEnabled":true,"showOnCard":false})";
  };
  // Every written column, a negative zero, a data source of every number form, and values
  // given out of order with one definition twice.
  auto a = json("POST", "/api/nodes/batch",
                R"([{"title":"Full","x":-0.0,"y":-0,"description":"d","eventDate":"2024-01-02","color":"#fff",)"
                R"("confidence":5,"impactMagnitude":-2,"externalId":"e1","tags":["b","a","b"],"kind":"note",)"
                R"("dataSource":{"z":[1,-0.0,1.5e300,18446744073709551615,-3,2.0],"a":"x"}},)"
                R"({"title":"Values","x":1e300,"y":-2.5,"paramValues":[)" +
                    value(defs[1], "1") + "," + value(defs[0], "2") + "," + value(defs[1], "3") + "]}]");
  ASSERT_EQ(a.status, 201) << a.body;
  const auto nodes = nodes_of(a);
  ASSERT_EQ(nodes.size(), 2u);
  // Three entries were sent for two definitions; the repeated one fills a single place.
  EXPECT_EQ(nodes[1].param_values.size(), 2u);
  // The expected text is put together from two single reads, so the batch answer is held to what
  // the database gives back. A lost minus on a zero, a number written in another form or values in
  // another order would all show.
  EXPECT_EQ(a.body, "[" + get("/api/nodes/" + nodes[0].id).body + "," + get("/api/nodes/" + nodes[1].id).body + "]");
}

TEST_P(NodeCreateRoutes, BatchIsStoredWholeOrNotAtAll) {
  // The first node is valid by itself and fails only through the second, so it would stay behind
  // if each were stored on its own.
  auto a = json("POST", "/api/nodes/batch",
                R"([{"title":"One","x":0,"y":0,"externalId":"same"},{"title":"Two","x":0,"y":0,"externalId":"same"}])");
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.body, R"({"error":"UNIQUE constraint failed: nodes.external_id"})");
  // The second node has no x. The list is refused while it is being read, and the answer names the
  // entry by its index from zero, "[1]".
  auto unreadable = json("POST", "/api/nodes/batch", R"([{"title":"One","x":0,"y":0},{"title":"Two","y":0}])");
  EXPECT_EQ(unreadable.status, 422);
  EXPECT_NE(unreadable.body.find("[1]"), std::string::npos) << unreadable.body;
  // A body that cannot be read is answered in plain text, unlike the JSON error of a failed write.
  EXPECT_EQ(*unreadable.header("content-type"), "text/plain; charset=utf-8");
  // One count covers both requests: neither the clash nor the unreadable list may leave its first
  // node.
  EXPECT_EQ(count("SELECT count(*) FROM nodes"), 0);
  EXPECT_TRUE(events.sent.empty());
  EXPECT_TRUE(changes().empty());
}

// The parameter also picks the event stream in the batch test, which takes anything other than the
// HTTP/1 sender as HTTP/2.
TES_INSTANTIATE_OVER_PROTOCOLS(NodeCreateRoutes);

}  // namespace
}  // namespace tes::http_api
