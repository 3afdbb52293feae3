// The node read routes against a real server: the list with its filters, one node, the edges
// of a node and its neighbours; no route announces anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/node_rows.hpp"
#include "http_api/api_fixture.hpp"
#include "http_api/node_routes_fixture.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"
#include "support/http_client.hpp"

namespace tes::http_api {
namespace {

using test::NodeRoutesTest;

// Rows are put in directly by SQL, so that their ids and dates are fixed, and answers are cut down
// to ids for comparison. list_ids keeps the order of the answer, which the list tests check;
// neighbor_ids sorts, so the order of neighbours is left open.
class NodeReadRoutes : public NodeRoutesTest {
 protected:
  // "old", "mid" and "new" by date added, with tags, descriptions and one external id.
  void add_three() {
    // The last two arguments continue the column list and the value list of the insert, each with
    // a leading comma, and must name the same number of columns. The Greek word is in capitals in
    // this title and in small letters in the description of "mid", so one search has to find both.
    add_node("old", "ΟΔΟΣ Street", "2025-01-01T00:00:00Z", ", tags, external_id", R"(, '["x","X"]', 'e-old')");
    add_node("mid", "Plain", "2025-02-01T00:00:00Z", ", tags, description", R"(, '["X"]', 'Has οδος inside')");
    // Its one tag is the empty string, which is not the same as having no tags.
    add_node("new", "Other", "2025-03-01T00:00:00Z", ", tags", R"(, '[""]')");
  }
  std::vector<std::string> list_ids(const std::string& query) {
    // The query carries its own "?" and is already percent-encoded.
    auto a = get("/api/nodes" + query);
    EXPECT_EQ(a.status, 200) << query << ": " << a.body;
    return ids_of(nodes_of(a));
  }
  std::vector<std::string> neighbor_ids(const std::string& id, const std::string& query) {
    auto a = get("/api/nodes/" + id + "/neighbors" + query);
    EXPECT_EQ(a.status, 200) << a.body;
    auto ids = ids_of(nodes_of(a));
    // A fixed order lets the tests write the expected ids alphabetically.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

using Ids = std::vector<std::string>;

TEST_P(NodeReadRoutes, ListFiltersByExternalIdElseTagThenSearch) {
  add_three();
  // An empty external id, stored as such, gives "?externalId=" something to find.
  add_node("blank-ext", "Blank", "2025-04-01T00:00:00Z", ", external_id", ", ''");
  // Newest first in each list. An external id overrules the rest: "e-old" is found although its
  // tag and search match nothing, and "missing" gives an empty list though tag x would find "old".
  // Tags are compared exactly, so x and X differ, while a search ignores case. An empty tag looks
  // for the empty tag, but an empty search filters nothing.
  struct Case {
    const char* query;
    Ids ids;
  } cases[] = {
      {"", {"blank-ext", "new", "mid", "old"}},
      {"?externalId=e-old&tag=nothing&search=nothing", {"old"}},
      {"?externalId=missing&tag=x", {}},
      {"?externalId=", {"blank-ext"}},
      {"?tag=X", {"mid", "old"}},
      {"?tag=x", {"old"}},
      {"?tag=", {"new"}},
      {"?search=%CE%BF%CE%B4%CE%BF%CF%82", {"mid", "old"}},  // οδος: "ΟΔΟΣ" lowers to it, final sigma
      {"?search=%CE%BF%CE%B4%CE%BF%CF%83", {}},              // οδοσ, with a medial sigma
      {"?search=STREET", {"old"}},
      {"?search=inside", {"mid"}},
      {"?search=", {"blank-ext", "new", "mid", "old"}},
      {"?tag=X&search=plain", {"mid"}},
      {"?unknown=1", {"blank-ext", "new", "mid", "old"}},
  };
  for (const auto& c : cases) EXPECT_EQ(list_ids(c.query), c.ids) << c.query;
  // A known key given twice is refused, whereas an unknown key is ignored, as the last case above
  // shows.
  auto twice = get("/api/nodes?tag=a&tag=b");
  EXPECT_EQ(twice.status, 400);
  EXPECT_EQ(twice.body, "Failed to deserialize query string: duplicate field `tag`");
}

TEST_P(NodeReadRoutes, OneNodeOrNotFound) {
  add_three();
  auto a = get("/api/nodes/old");
  ASSERT_EQ(a.status, 200);
  const TesNode node = node_of(a);
  EXPECT_EQ(node.title, "ΟΔΟΣ Street");
  EXPECT_EQ(node.external_id, "e-old");
  EXPECT_EQ(node.tags, (Ids{"x", "X"}));
  // The path is decoded before the lookup, so %20 appears as a space in the message.
  auto missing = get("/api/nodes/zz%20z");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, R"({"error":"Node 'zz z' not found"})");
}

TEST_P(NodeReadRoutes, EdgesAndNeighboursOfANode) {
  add_three();
  // The arguments run id, source, target. "old" and "mid" are joined in both directions, "mid"
  // also to itself, and "new" only points at "old".
  add_edge("e1", "old", "mid", "2025-01-01T00:00:00Z");
  add_edge("e2", "mid", "old", "2025-01-02T00:00:00Z");
  add_edge("e3", "mid", "mid", "2025-01-03T00:00:00Z");
  add_edge("e4", "new", "old", "2025-01-04T00:00:00Z");

  auto edges = get("/api/nodes/mid/edges");
  ASSERT_EQ(edges.status, 200);
  auto listed = records::decode_json<std::vector<TesEdge>>(edges.body).value();
  Ids edge_ids;
  for (const auto& e : listed) edge_ids.push_back(e.id);
  // The loop e3 is listed once although both of its ends are "mid", and e4 is left out because it
  // does not touch it.
  EXPECT_EQ(edge_ids, (Ids{"e1", "e2", "e3"}));

  // A neighbour is named once however many edges lead to it: e1 and e2 both join "mid" and "old".
  // A node with a loop is its own neighbour. An unknown direction, and "OUT" in capitals, count as
  // both; for "old", reading "OUT" as "out" would lose "new".
  struct Case {
    const char* id;
    const char* query;
    Ids ids;
  } cases[] = {
      {"old", "?direction=out", {"mid"}},
      {"old", "?direction=in", {"mid", "new"}},
      {"old", "", {"mid", "new"}},
      {"old", "?direction=upstream", {"mid", "new"}},
      {"old", "?direction=OUT", {"mid", "new"}},
      {"mid", "?direction=out", {"mid", "old"}},
      {"mid", "?direction=in", {"mid", "old"}},
      {"mid", "?direction=both", {"mid", "old"}},
      {"new", "?direction=in", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(neighbor_ids(c.id, c.query), c.ids) << c.id << c.query;
  // Whole nodes, not ids.
  auto whole = nodes_of(get("/api/nodes/new/neighbors"));
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0], node_of(get("/api/nodes/old")));

  // Unlike a read of the node itself, which answers 404, these lists are simply empty for an
  // unknown id.
  for (const char* path : {"/api/nodes/nobody/edges", "/api/nodes/nobody/neighbors"}) {
    auto a = get(path);
    EXPECT_EQ(a.status, 200) << path;
    EXPECT_EQ(a.body, "[]") << path;
  }
  // Nothing was cleared, so this covers all the reads above; the rows came in by SQL and not
  // through a route.
  EXPECT_TRUE(events.sent.empty());
  EXPECT_TRUE(changes().empty());
}

// A list longer than a piece goes out as its rows are written (over HTTP/1.1 chunked, on a
// connection that then takes the next request); a short one as one body. Either way the text
// is the written list of the nodes, byte for byte.
TEST_P(NodeReadRoutes, LongListsAreSentAsTheyAreWrittenByteForByte) {
  // The seconds run from 10 to 59 and repeat every 50 nodes, so eight nodes share each date and
  // the route must order such ties as load_all_nodes does. Nodes 0, 100, 200 and 300 are the
  // "rare" ones, a list short enough for one body.
  for (int i = 0; i < 400; ++i)
    add_node("n" + std::to_string(i), "Node " + std::to_string(i),
             "2025-01-01T00:00:" + std::to_string(10 + i % 50) + "Z", ", description, x, tags",
             ", '" + std::string(200, 'd') + "', " + std::to_string(i * 2.5) +
                 (i % 100 == 0 ? R"(, '["rare"]')" : R"(, '["common"]')"));
  // The expected text is written from the rows as loaded, with no server between.
  std::string whole;
  records::append_text(whole, load_all_nodes(active()).value());
  // Without this length the list could go out as one body and the test would miss the streamed
  // path.
  ASSERT_GT(whole.size(), 2u * 64 * 1024);
  std::string rare;
  std::vector<TesNode> rare_nodes = load_all_nodes(active()).value();
  // Filtering in memory keeps the order of the full list, so the result must match the route's tag
  // filter byte for byte.
  std::erase_if(rare_nodes, [](const TesNode& n) { return n.tags != std::vector<std::string>{"rare"}; });
  records::append_text(rare, rare_nodes);

  auto a = get("/api/nodes");
  ASSERT_EQ(a.status, 200);
  ASSERT_NE(a.header("content-type"), nullptr);
  EXPECT_EQ(*a.header("content-type"), "application/json");
  // Compared inside EXPECT_TRUE so that a failure prints two sizes and not two bodies of more than
  // 128 KiB.
  EXPECT_TRUE(a.body == whole) << a.body.size() << " beside " << whole.size();
  auto short_list = get("/api/nodes?tag=rare");
  ASSERT_EQ(short_list.status, 200);
  EXPECT_EQ(short_list.body, rare);

  // A connection kept open by the test itself, speaking HTTP/1.1 whichever protocol the test runs
  // for, as chunked sending belongs to that version.
  test::Http1Connection conn(server->port());
  const auto list = [&](const char* target) {
    return conn.send({.method = "GET", .target = target, .headers = {}, .body = {}});
  };
  // Four requests share the connection, streamed and short in turn. A streamed body that ended in
  // the wrong place would spoil the answer after it, and the second round proves that a short
  // answer leaves the connection usable too.
  for (int round = 0; round < 2; ++round) {
    auto streamed = list("/api/nodes");
    ASSERT_EQ(streamed.status, 200) << round;
    ASSERT_NE(streamed.header("transfer-encoding"), nullptr);
    EXPECT_EQ(*streamed.header("transfer-encoding"), "chunked");
    EXPECT_TRUE(streamed.body == whole) << round;
    auto one_body = list("/api/nodes?tag=rare");
    ASSERT_EQ(one_body.status, 200) << round;
    // header() gives a null pointer for a header that is not there: a body of known length must
    // not be chunked as well.
    EXPECT_EQ(one_body.header("transfer-encoding"), nullptr);
    ASSERT_NE(one_body.header("content-length"), nullptr);
    EXPECT_EQ(*one_body.header("content-length"), std::to_string(rare.size()));
    EXPECT_EQ(one_body.body, rare);
  }
}

// Each protocol gets its own run, the long-list test included.
TES_INSTANTIATE_OVER_PROTOCOLS(NodeReadRoutes);

}  // namespace
}  // namespace tes::http_api
