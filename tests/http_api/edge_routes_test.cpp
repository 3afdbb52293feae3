// The edge routes against a real server and a real tab database, over HTTP/1.1 and HTTP/2:
// the handles chosen for new edges, the exact answers, whole-request transactions, upserts by
// external id, list filters, field-by-field changes, deletes, the session server's restore
// on a router of its own, and the web-view and change-bus announcements of each success.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <utility>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "http_api/api_fixture.hpp"
#include "http_api/api_state.hpp"
#include "http_api/change_publisher.hpp"
#include "http_api/edge_routes.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "support/event_stream_client.hpp"
#include "support/http_client.hpp"

namespace tes::http_api {
namespace {

// Matches a version 4 UUID in lower case: the third group starts with 4, the fourth with 8, 9, a
// or b. An id of another form is left in place by without_uuids() and fails the comparison with
// the expected text.
constexpr const char* kUuid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";
// The three escaped bytes are one dash in UTF-8. The space after \x94 ends the escape; a hex digit
// there would be read as part of it.
constexpr const char* kNeedsKey =
    "{\"error\":\"PUT /api/edges upserts by externalId \xE2\x80\x94 include a non-empty externalId\"}";
constexpr const char* kForeignKey = R"({"error":"FOREIGN KEY constraint failed"})";

// Replaces each match, so the ids of parameter values and their edgeId become <uuid> too. Expected
// texts insert d1 and d2 as they are, so definition ids must not match the pattern.
std::string without_uuids(const std::string& text) { return std::regex_replace(text, std::regex(kUuid), "<uuid>"); }

// Nodes A (0,0), B (300,0) and C (0,300) without size, two edge parameter definitions, and
// a receiver on the change bus.
class EdgeRoutes : public test::ApiServerTest {
 protected:
  // The base SetUp() goes first because active() is needed right after it. The node positions
  // matter: the tests derive the chosen handles from them.
  void SetUp() override {
    ApiServerTest::SetUp();
    // The first element spells out std::tuple so that the list's type can be deduced; the bare
    // braces after it convert to that type.
    for (auto [id, x, y] : {std::tuple{"A", 0, 0}, {"B", 300, 0}, {"C", 0, 300}})
      ASSERT_TRUE(active().execute(
          "INSERT INTO nodes (id, title, date_added, x, y) VALUES (?1, ?1, '2025-01-01T00:00:00Z', ?2, ?3)", id, x, y));
    // The definitions are ones the tab database already holds. Values must name a real definition
    // or the foreign key refuses them, and the ORDER BY makes d1 and d2 the same two on each run.
    auto defs = active().query_rows("SELECT id FROM edge_param_defs ORDER BY id LIMIT 2",
                                    [](const db::Statement& r) { return r.get<std::string>(0); });
    ASSERT_TRUE(defs && defs->size() == 2);
    d1 = defs->at(0);
    d2 = defs->at(1);
  }

  test::HttpAnswer put_json(std::string target, std::string body) {
    return send("PUT", std::move(target), std::move(body), {{"Content-Type", "application/json"}});
  }
  test::HttpAnswer patch_json(std::string target, std::string body) {
    return send("PATCH", std::move(target), std::move(body), {{"Content-Type", "application/json"}});
  }
  // POSTs an edge and answers its id.
  std::string create(const std::string& body) {
    // The first UUID in the answer is the edge's own, since "id" is its first field. A failed
    // check does not stop the test; without a match the result is an empty string. The
    // announcements of this POST stay queued, so tests call announced() afterwards to drop them
    // before they check their own.
    auto a = post_json("/api/edges", body);
    EXPECT_EQ(a.status, 201) << a.body;
    std::smatch id;
    EXPECT_TRUE(std::regex_search(a.body, id, std::regex(kUuid))) << a.body;
    return id.str();
  }
  // Both texts go into the JSON unescaped, so they must not contain quotes or backslashes.
  std::string value(const std::string& def, const std::string& text) {
    return R"({"paramDefId":")" + def + R"(","value":")" + text + R"(","isEnabled":true})";
  }

  // What happened since the last look: "api:graph-changed" counts and the bus events.
  std::string announced() {
    // Web-view events come first and bus events second, whatever order they really arrived in,
    // which gives a fixed text to compare. One created edge reads "api:graph-changed(null)
    // edge/created " with the trailing space; an empty string means nothing was announced. Both
    // queues are emptied, so a second call right away gives "".
    std::string out;
    for (const auto& [name, payload] : events.sent) out += name + "(" + payload + ") ";
    events.sent.clear();
    while (auto e = changes.try_recv()) out += e->kind + "/" + e->action + " ";
    return out;
  }
  std::int64_t count(const std::string& sql) { return active().query_value<std::int64_t>(sql).value(); }
  // Puts all edges and values into one text, sorted by content, so that equality before and after
  // a refused request shows a full rollback. Each nullable column needs its ifnull: NULL joined
  // with || makes the whole row NULL, and group_concat would skip it silently. The outer ifnull
  // covers empty tables. Row order and the enabled flag of a value are not part of the text.
  std::string dump() {
    return active()
        .query_value<std::string>(
            "SELECT ifnull(group_concat(r, '|'), '') FROM (SELECT id || '>' || source_id || '>' || target_id "
            "|| '>' || ifnull(source_handle, '-') || '>' || ifnull(target_handle, '-') || '>' || ifnull(label, '-') "
            "|| '>' || ifnull(color, '-') || '>' || ifnull(external_id, '-') || '>' || ifnull(waypoints, '-') || '>' "
            "|| created_at AS r FROM edges UNION ALL SELECT id || '>' || edge_id || '>' || param_def_id || '>' || "
            "ifnull(value, '-') FROM edge_param_values ORDER BY r)")
        .value();
  }

  // Ids of two parameter definitions, d1 sorting before d2; SetUp() fills them.
  std::string d1, d2;
  // Subscribes while the fixture is constructed, before SetUp() and before the test sends a
  // request, so no event of a test is missed. This needs bus to be set by then, which the base
  // class, constructed first, has to provide.
  ChangeReceiver changes = bus->subscribe();
};

// Sides follow the larger distance, with y growing downwards: A to B is 300 to the right, giving
// right and left; A to C is 300 down, giving bottom and top; C to A is the reverse. An edge from A
// to itself has no distance and gets right and left. The choice is made only when neither handle
// is given: an empty string counts as given, and the other handle then stays null. A JSON array is
// accepted too, with the fields by position.
TEST_P(EdgeRoutes, CreateChoosesSidesAndAnswersTheStoredEdge) {
  struct Case {
    std::string body;
    std::string answer;  // with the edge id as <uuid>
  } cases[] = {
      {R"({"sourceId":"A","targetId":"B"})",
       R"({"id":"<uuid>","sourceId":"A","targetId":"B","sourceHandle":"right","targetHandle":"left","paramValues":[],)"
       R"("waypoints":null,"externalId":null,"label":null,"color":null})"},
      {R"({"sourceId":"A","targetId":"C","color":"#f00","externalId":"x"})",
       R"({"id":"<uuid>","sourceId":"A","targetId":"C","sourceHandle":"bottom","targetHandle":"top","paramValues":[],)"
       R"("waypoints":null,"externalId":"x","label":null,"color":"#f00"})"},
      {R"(["C","A",null,null])",
       R"({"id":"<uuid>","sourceId":"C","targetId":"A","sourceHandle":"top","targetHandle":"bottom","paramValues":[],)"
       R"("waypoints":null,"externalId":null,"label":null,"color":null})"},
      {R"({"sourceId":"A","targetId":"A"})",
       R"({"id":"<uuid>","sourceId":"A","targetId":"A","sourceHandle":"right","targetHandle":"left","paramValues":[],)"
       R"("waypoints":null,"externalId":null,"label":null,"color":null})"},
      {R"({"sourceId":"A","targetId":"B","sourceHandle":""})",
       R"({"id":"<uuid>","sourceId":"A","targetId":"B","sourceHandle":"","targetHandle":null,"paramValues":[],)"
       R"("waypoints":null,"externalId":null,"label":null,"color":null})"},
      {R"({"sourceId":"A","targetId":"B","targetHandle":"top"})",
       R"({"id":"<uuid>","sourceId":"A","targetId":"B","sourceHandle":null,"targetHandle":"top","paramValues":[],)"
       R"("waypoints":null,"externalId":null,"label":null,"color":null})"},
  };
  // The edges pile up over the cases. A to B is stored three times, so a pair of nodes need not be
  // unique.
  for (const auto& c : cases) {
    auto a = post_json("/api/edges", c.body);
    EXPECT_EQ(a.status, 201) << c.body;
    EXPECT_EQ(without_uuids(a.body), c.answer) << c.body;
    EXPECT_EQ(*a.header("content-type"), "application/json");
    EXPECT_EQ(announced(), "api:graph-changed(null) edge/created ") << c.body;
    std::smatch id;
    // Stops the test here on failure, because the GET below needs the id. That GET must return the
    // same bytes as the POST did, so the POST answer shows what was stored.
    ASSERT_TRUE(std::regex_search(a.body, id, std::regex(kUuid)));
    EXPECT_EQ(get("/api/edges/" + id.str()).body, a.body);
  }
}

TEST_P(EdgeRoutes, CreateStoresValuesInOneTransaction) {
  // Two values for the same definition are not an error on create: the later one wins and one row
  // remains. PATCH differs and refuses such a pair.
  auto a = post_json("/api/edges", R"({"sourceId":"A","targetId":"B","paramValues":[)" + value(d1, "early") + "," +
                                       value(d1, "late") + "]}");
  ASSERT_EQ(a.status, 201) << a.body;
  EXPECT_EQ(count("SELECT count(*) FROM edge_param_values"), 1);
  EXPECT_NE(a.body.find(R"("value":"late")"), std::string::npos) << a.body;
  EXPECT_EQ(announced(), "api:graph-changed(null) edge/created ");
  const std::string before = dump();

  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      // A later value naming no definition takes the edge and the values before it along.
      {R"({"sourceId":"A","targetId":"B","paramValues":[)" + value(d2, "kept?") + "," + value("nope", "x") + "]}",
       kForeignKey},
      {R"({"sourceId":"A","targetId":"nobody"})", kForeignKey},
      {R"({"sourceId":"A","targetId":"B","externalId":"k"})", ""},
      {R"({"sourceId":"B","targetId":"C","externalId":"k"})",
       R"({"error":"UNIQUE constraint failed: edges.external_id"})"},
  };
  // The order of the cases matters. The one with an empty error must succeed: it stores external
  // id "k", which the next case then collides with. Since it changes the database, the comparison
  // text is taken anew for each case.
  for (const auto& c : cases) {
    const std::string stored = dump();
    auto failed = post_json("/api/edges", c.body);
    if (c.error.empty()) {
      EXPECT_EQ(failed.status, 201) << failed.body;
      // Drops the announcements of the successful case, so that the next case can expect none.
      announced();
      continue;
    }
    EXPECT_EQ(failed.status, 500) << c.body;
    EXPECT_EQ(failed.body, c.error) << c.body;
    EXPECT_EQ(dump(), stored) << c.body;
    EXPECT_EQ(announced(), "") << c.body;
  }
  // The successful case added an edge, so the text must have changed. This shows that dump()
  // reacts to a stored edge and that the equalities above carry weight.
  EXPECT_NE(dump(), before);
}

// A missing, a null and an empty external id are refused alike, before anything is stored or
// announced.
TEST_P(EdgeRoutes, UpsertNeedsANonEmptyExternalId) {
  for (const char* body : {R"({"sourceId":"A","targetId":"B"})", R"({"sourceId":"A","targetId":"B","externalId":null})",
                           R"({"sourceId":"A","targetId":"B","externalId":""})"}) {
    auto a = put_json("/api/edges", body);
    EXPECT_EQ(a.status, 400) << body;
    EXPECT_EQ(a.body, kNeedsKey) << body;
  }
  EXPECT_EQ(announced(), "");
  EXPECT_EQ(count("SELECT count(*) FROM edges"), 0);
  // A single space is a valid key: the check is for emptiness and nothing is trimmed. Although
  // this PUT inserts and answers 201, it is announced as updated; the announcement depends on the
  // route, not on what happened to the row.
  auto blank = put_json("/api/edges", R"({"sourceId":"A","targetId":"B","externalId":" "})");
  EXPECT_EQ(blank.status, 201) << blank.body;
  EXPECT_EQ(announced(), "api:graph-changed(null) edge/updated ");
}

// The upserted edge is created between two others, so its place in the list later tells an update
// in place from a delete and new insert, which would move it behind the last one.
TEST_P(EdgeRoutes, UpsertInsertsThenUpdatesInPlace) {
  const std::string first = create(R"({"sourceId":"A","targetId":"B"})");
  const std::string body =
      R"({"sourceId":"A","targetId":"C","color":"#0f0","externalId":"k1","paramValues":[)" + value(d1, "one") + "]}";
  auto inserted = put_json("/api/edges", body);
  ASSERT_EQ(inserted.status, 201) << inserted.body;
  EXPECT_NE(inserted.body.find(R"("sourceHandle":"bottom","targetHandle":"top")"), std::string::npos);
  const std::string last = create(R"({"sourceId":"B","targetId":"C"})");
  announced();

  auto again = put_json("/api/edges", body);
  EXPECT_EQ(again.status, 200) << again.body;
  // Everything but the ids must be equal, including the value. The ids are masked because those of
  // the values are not under test here.
  EXPECT_EQ(without_uuids(again.body), without_uuids(inserted.body));
  // The 46 characters are the 7 of {"id":" plus the 36 of the UUID plus the 3 of "," after it, so
  // this compares the edge's id alone.
  EXPECT_EQ(again.body.substr(0, 46), inserted.body.substr(0, 46));  // the same id
  EXPECT_EQ(announced(), "api:graph-changed(null) edge/updated ");

  // The update keeps label and waypoints, drops the values not given, clears an absent
  // colour and chooses both handles again when neither is given.
  std::smatch id;
  ASSERT_TRUE(std::regex_search(inserted.body, id, std::regex(kUuid)));
  // Written by SQL because no upsert body here carries a label or waypoints. The handles s and t
  // are values the server would never choose, so one that survived the next PUT would show.
  ASSERT_TRUE(active().execute(
      R"(UPDATE edges SET label = 'L', waypoints = '[{"x":1,"y":2}]', source_handle = 's', target_handle = 't' WHERE id = ?1)",
      id.str()));
  // The body has no colour, so "#0f0" becomes null. From B at x 300 to A at x 0 the way leads
  // left, hence left and right. The waypoint numbers 1 and 2 come back as 1.0 and 2.0.
  auto updated = put_json(
      "/api/edges", R"({"sourceId":"B","targetId":"A","externalId":"k1","paramValues":[)" + value(d2, "two") + "]}");
  EXPECT_EQ(updated.status, 200) << updated.body;
  EXPECT_EQ(without_uuids(updated.body),
            R"({"id":"<uuid>","sourceId":"B","targetId":"A","sourceHandle":"left","targetHandle":"right",)"
            R"("paramValues":[{"id":"<uuid>","edgeId":"<uuid>","paramDefId":")" +
                d2 +
                R"(","value":"two","isEnabled":true}],"waypoints":[{"x":1.0,"y":2.0}],"externalId":"k1",)"
                R"("label":"L","color":null})");
  EXPECT_EQ(count("SELECT count(*) FROM edge_param_values"), 1);

  auto list = get("/api/edges").body;
  EXPECT_LT(list.find(first), list.find(id.str()));
  EXPECT_LT(list.find(id.str()), list.find(last));
}

// An empty batch still succeeds and is announced as a creation. A batch of any size gives one
// announcement, and a failure in its last edge undoes the ones before it.
TEST_P(EdgeRoutes, BatchIsOneTransaction) {
  auto empty = post_json("/api/edges/batch", "[]");
  EXPECT_EQ(empty.status, 201);
  EXPECT_EQ(empty.body, "[]");
  EXPECT_EQ(announced(), "api:graph-changed(null) edge/created ");

  auto failed = post_json("/api/edges/batch", R"([{"sourceId":"A","targetId":"B"},["B","C",null,null],)"
                                              R"({"sourceId":"C","targetId":"nobody"}])");
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, kForeignKey);
  EXPECT_EQ(count("SELECT count(*) FROM edges"), 0);
  EXPECT_EQ(announced(), "");

  auto made = post_json("/api/edges/batch",
                        R"([{"sourceId":"A","targetId":"B"},["C","A",null,null,[)" + value(d1, "v") + "]]]");
  ASSERT_EQ(made.status, 201) << made.body;
  EXPECT_EQ(announced(), "api:graph-changed(null) edge/created ");
  // At this point the database holds just the edges of this batch, so its answer must equal the
  // full list, in the order of the request.
  EXPECT_EQ(made.body, get("/api/edges").body);
  EXPECT_NE(made.body.find(R"("sourceId":"A","targetId":"B","sourceHandle":"right")"), std::string::npos);
  EXPECT_NE(made.body.find(R"("sourceId":"C","targetId":"A","sourceHandle":"top")"), std::string::npos);
}

// Filters combine with "and", unknown parameters are ignored and the comparison is case-sensitive.
// An empty value is a filter for the empty string, not a missing filter, so it finds nothing.
// Giving a field twice is refused as plain text, not as a JSON error.
TEST_P(EdgeRoutes, ListFilters) {
  const std::string ab = create(R"({"sourceId":"A","targetId":"B","externalId":"k1"})");
  const std::string ba = create(R"({"sourceId":"B","targetId":"A"})");
  const std::string ac = create(R"({"sourceId":"A","targetId":"C"})");
  announced();
  auto ids = [](const std::string& body) {
    std::string out;
    // Only an edge has "sourceId" right behind its "id", so the ids of parameter values are not
    // picked up. The regex is a named object because the iterators keep a pointer to it.
    const std::regex id("\"id\":\"([^\"]+)\",\"sourceId\"");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), id); it != std::sregex_iterator(); ++it)
      out += (*it)[1].str() + " ";
    return out;
  };
  struct Case {
    std::string target;
    int status;
    std::string ids;  // or the plain-text rejection
  } cases[] = {
      {"/api/edges", 200, ab + " " + ba + " " + ac + " "},
      {"/api/edges?sourceId=A", 200, ab + " " + ac + " "},
      {"/api/edges?sourceId=A&targetId=B", 200, ab + " "},
      {"/api/edges?targetId=A&other=1", 200, ba + " "},
      {"/api/edges?externalId=k1", 200, ab + " "},
      {"/api/edges?externalId=K1", 200, ""},
      {"/api/edges?sourceId=", 200, ""},
      {"/api/edges?sourceId=A&sourceId=B", 400, "Failed to deserialize query string: duplicate field `sourceId`"},
  };
  for (const auto& c : cases) {
    auto a = get(c.target);
    EXPECT_EQ(a.status, c.status) << c.target;
    EXPECT_EQ(c.status == 200 ? ids(a.body) : a.body, c.ids) << c.target;
  }
  // The ids helper gives an empty string for any text without edges, so the exact empty array is
  // checked separately.
  EXPECT_EQ(get("/api/edges?sourceId=").body, "[]");
  EXPECT_EQ(announced(), "");
}

// The edge is looked up before the patch is applied: an unknown source node still gives 404 rather
// than the foreign key error, and so does an empty patch. Deleting a missing edge succeeds with
// 204 and is announced like a real delete.
TEST_P(EdgeRoutes, MissingEdges) {
  for (auto a : {get("/api/edges/nope"), patch_json("/api/edges/nope", "{}"),
                 patch_json("/api/edges/nope", R"({"label":"x","sourceId":"nobody"})")}) {
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(a.body, R"({"error":"Edge 'nope' not found"})");
  }
  EXPECT_EQ(get("/api/edges/no%20pe").body, R"({"error":"Edge 'no pe' not found"})");
  EXPECT_EQ(announced(), "");
  auto gone = send("DELETE", "/api/edges/nope");
  EXPECT_EQ(gone.status, 204);
  EXPECT_EQ(gone.body, "");
  EXPECT_EQ(announced(), "api:graph-changed(null) edge/deleted ");
}

// The cases build on each other, each starting from the edge the last one left. An absent or null
// field changes nothing, while "" is stored as a value. A handle counts only together with its
// node: sent alone it is ignored, and a node sent without its handle clears that handle instead of
// choosing a new one. So case three sets sourceHandle to null, and case four still shows it. An
// empty paramValues list removes all values.
TEST_P(EdgeRoutes, PatchChangesOnlyTheGivenFields) {
  const std::string id =
      create(R"({"sourceId":"A","targetId":"B","color":"#111","paramValues":[)" + value(d1, "v") + "]}");
  const std::string path = "/api/edges/" + id;
  auto shown = [&] { return without_uuids(get(path).body); };
  // Builds an expected answer. The source is fixed to A, since no successful patch changes it; the
  // handles text starts with the targetId.
  auto edge = [&](const std::string& handles, const std::string& values, const std::string& rest) {
    return R"({"id":"<uuid>","sourceId":"A",)" + handles + R"(,"paramValues":)" + values + "," + rest;
  };
  const std::string v1 =
      R"([{"id":"<uuid>","edgeId":"<uuid>","paramDefId":")" + d1 + R"(","value":"v","isEnabled":true}])";
  announced();
  struct Case {
    std::string body;
    std::string answer;
  } cases[] = {
      {"{}", edge(R"("targetId":"B","sourceHandle":"right","targetHandle":"left")", v1,
                  R"("waypoints":null,"externalId":null,"label":null,"color":"#111"})")},
      {R"({"sourceHandle":"top","targetHandle":"top","label":null})",
       edge(R"("targetId":"B","sourceHandle":"right","targetHandle":"left")", v1,
            R"("waypoints":null,"externalId":null,"label":null,"color":"#111"})")},
      {R"({"sourceId":"A","label":""})", edge(R"("targetId":"B","sourceHandle":null,"targetHandle":"left")", v1,
                                              R"("waypoints":null,"externalId":null,"label":"","color":"#111"})")},
      {R"({"targetId":"C","targetHandle":"top","externalId":"e","color":"#222","paramValues":[]})",
       edge(R"("targetId":"C","sourceHandle":null,"targetHandle":"top")", "[]",
            R"("waypoints":null,"externalId":"e","label":"","color":"#222"})")},
  };
  for (const auto& c : cases) {
    auto a = patch_json(path, c.body);
    EXPECT_EQ(a.status, 200) << c.body;
    EXPECT_EQ(without_uuids(a.body), c.answer) << c.body;
    EXPECT_EQ(shown(), c.answer) << c.body;
    EXPECT_EQ(announced(), "api:graph-changed(null) edge/updated ") << c.body;
  }

  // The last case removed all values. One is put back so that a refused patch has something to
  // lose.
  ASSERT_EQ(patch_json(path, R"({"paramValues":[)" + value(d1, "kept") + "]}").status, 200);
  announced();
  const std::string before = dump();
  const std::string other = create(R"({"sourceId":"B","targetId":"C","externalId":"taken"})");
  announced();
  const std::string stored = dump();
  // Each refused patch also sets a label, so a change written before the failure and not rolled
  // back would show in dump().
  struct Refusal {
    std::string body;
    std::string error;
  } refusals[] = {
      {R"({"label":"changed?","paramValues":[)" + value(d2, "a") + "," + value(d2, "b") + "]}",
       R"({"error":"UNIQUE constraint failed: edge_param_values.edge_id, edge_param_values.param_def_id"})"},
      {R"({"label":"changed?","externalId":"taken"})", R"({"error":"UNIQUE constraint failed: edges.external_id"})"},
      {R"({"label":"changed?","sourceId":"nobody"})", kForeignKey},
      {R"({"label":"changed?","paramValues":[)" + value("nope", "a") + "]}", kForeignKey},
  };
  for (const auto& r : refusals) {
    auto a = patch_json(path, r.body);
    EXPECT_EQ(a.status, 500) << r.body;
    EXPECT_EQ(a.body, r.error) << r.body;
    EXPECT_EQ(dump(), stored) << r.body;
    EXPECT_EQ(announced(), "") << r.body;
  }
  EXPECT_NE(before, stored);
  (void)other;
}

// Both edges have a value for the same definition. One row must remain, so the delete goes by edge
// and not by definition.
TEST_P(EdgeRoutes, DeleteTakesTheValuesAlong) {
  const std::string id = create(R"({"sourceId":"A","targetId":"B","paramValues":[)" + value(d1, "v") + "]}");
  const std::string kept = create(R"({"sourceId":"B","targetId":"C","paramValues":[)" + value(d1, "w") + "]}");
  announced();
  auto a = send("DELETE", "/api/edges/" + id);
  EXPECT_EQ(a.status, 204);
  EXPECT_EQ(announced(), "api:graph-changed(null) edge/deleted ");
  EXPECT_EQ(get("/api/edges/" + id).status, 404);
  EXPECT_EQ(count("SELECT count(*) FROM edge_param_values"), 1);
  EXPECT_EQ(get("/api/edges/" + kept).status, 200);
}

// Seven requests, one for each edge route, must give the same error when the tab or the lock is
// unusable.
TEST_P(EdgeRoutes, FrameFailuresOfEveryRoute) {
  struct Case {
    const char* name;
    void (*setup)(SharedAppState&);
    const char* error;
  } cases[] = {
      {"no active tab", [](SharedAppState& s) { s.lock()->active_tab_id.clear(); }, R"({"error":"No active tab"})"},
      {"poisoned lock", [](SharedAppState& s) { s.poison(); }, R"({"error":"DB lock poisoned"})"},
  };
  for (const auto& c : cases) {
    // Remembered before setup runs, because one case clears it. The lock is held only for this
    // statement, so the requests below can take it.
    const std::string tab = app->lock()->active_tab_id;
    c.setup(*app);
    // The list is built first, so all the requests are sent before the first answer is checked.
    for (auto a :
         {get("/api/edges"), get("/api/edges/x"), post_json("/api/edges", R"({"sourceId":"A","targetId":"B"})"),
          put_json("/api/edges", R"({"sourceId":"A","targetId":"B","externalId":"k"})"),
          post_json("/api/edges/batch", "[]"), patch_json("/api/edges/x", "{}"), send("DELETE", "/api/edges/x")}) {
      EXPECT_EQ(a.status, 500) << c.name;
      EXPECT_EQ(a.body, c.error) << c.name;
    }
    // Runs for both cases, and before the lock is taken again to put the tab back, so the next
    // case and the final checks start from a working state.
    app->clear_poison();
    app->lock()->active_tab_id = tab;
  }
  EXPECT_EQ(announced(), "");
  EXPECT_EQ(count("SELECT count(*) FROM edges"), 0);
}

TEST_P(EdgeRoutes, TheEventStreamTellsEachChangeOnce) {
  // The stream client has to speak the same protocol as the client this run is parameterised with.
  auto open = GetParam() == &test::http1 ? test::open_event_stream_http1 : test::open_event_stream_http2;
  auto stream = open(server->port(), {.method = "GET", .target = "/api/events"});
  // The stream must have answered before the first change, otherwise early events could be missed.
  ASSERT_EQ(stream->answer().status, 200);
  const std::string id = create(R"({"sourceId":"A","targetId":"B"})");
  post_json("/api/edges/batch", R"([["B","C",null,null],["C","A",null,null]])");
  put_json("/api/edges", R"({"sourceId":"A","targetId":"C","externalId":"k"})");
  put_json("/api/edges", R"({"sourceId":"A","targetId":"C","externalId":"k"})");
  patch_json("/api/edges/" + id, R"({"label":"x"})");
  get("/api/edges");
  get("/api/edges/" + id);
  post_json("/api/edges", R"({"sourceId":"A","targetId":"nobody"})");
  patch_json("/api/edges/nope", "{}");
  send("DELETE", "/api/edges/" + id);
  // Ten requests give six events: the batch of two edges counts once, both PUTs are updates, and
  // the two reads, the refused POST and the PATCH of a missing edge give none. The delete is sent
  // last, so an unwanted event from those four would stand before it and break the comparison.
  const std::string want =
      "data: {\"kind\":\"edge\",\"action\":\"created\"}\n\n"
      "data: {\"kind\":\"edge\",\"action\":\"created\"}\n\n"
      "data: {\"kind\":\"edge\",\"action\":\"updated\"}\n\n"
      "data: {\"kind\":\"edge\",\"action\":\"updated\"}\n\n"
      "data: {\"kind\":\"edge\",\"action\":\"updated\"}\n\n"
      "data: {\"kind\":\"edge\",\"action\":\"deleted\"}\n\n";
  EXPECT_EQ(stream->read_size(want.size(), std::chrono::seconds(5)), want);
  // This test never calls announced(), so events.sent still holds everything since the start.
  std::size_t changed = 0;
  for (const auto& [name, payload] : events.sent) changed += name == "api:graph-changed";
  EXPECT_EQ(changed, 6u);
}

// The restore route on a router of its own behind the change publisher, as the session
// server registers it; the local API does not serve it.
class EdgeRestore : public EdgeRoutes {
 protected:
  // Port 0 lets the system pick a free port. The second server shares events, app and bus with the
  // main one, so announced(), dump() and get() see what a restore does.
  void SetUp() override {
    EdgeRoutes::SetUp();
    auto bound = net::HttpServer::bind("127.0.0.1", 0);
    ASSERT_TRUE(bound) << bound.error();
    restore_server = std::move(*bound);
    ApiState state{&events, app, bus};
    Router r;
    r.route("POST", "/api/edges/restore", with_state(state, api_restore_edge));
    restore_server->start(publish_api_change(state, to_handler(std::move(r))));
  }
  // Sends to the second server with the client of the current protocol; the inherited helpers keep
  // talking to the main one.
  test::HttpAnswer restore(const std::string& body) {
    return GetParam()(restore_server->port(), {.method = "POST",
                                               .target = "/api/edges/restore",
                                               .headers = {{"Content-Type", "application/json"}},
                                               .body = body});
  }
  // Destroyed before the members of the base classes, so the server goes before the events object
  // its state points to.
  std::unique_ptr<net::HttpServer> restore_server;
};

TEST_P(EdgeRestore, WritesTheWholeEdgeBackLast) {
  // The answer is 405 and not 404 because the path still fits the routes of a single edge, with
  // "restore" as the id, and those take no POST.
  EXPECT_EQ(post_json("/api/edges/restore", "{}").status, 405);
  const std::string id = create(R"({"sourceId":"A","targetId":"B","paramValues":[)" + value(d1, "old") + "]}");
  const std::string later = create(R"({"sourceId":"B","targetId":"C","externalId":"taken"})");
  announced();
  // The edge still exists, so this restore replaces it. Handles not given stay null; none are
  // chosen as on create. The value's own id and its foreign edgeId are not kept: it gets a new
  // UUID and the id of the restored edge. An empty waypoints list stays [], while the restore
  // further down without the field gives null.
  const std::string body = R"({"id":")" + id +
                           R"(","sourceId":"B","targetId":"A","label":"back","waypoints":[],"paramValues":[)"
                           R"({"id":"keep-me?","edgeId":"someone-else","paramDefId":")" +
                           d2 + R"(","value":"new","isEnabled":false}]})";
  auto a = restore(body);
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(without_uuids(a.body),
            R"({"id":"<uuid>","sourceId":"B","targetId":"A","sourceHandle":null,"targetHandle":null,)"
            R"("paramValues":[{"id":"<uuid>","edgeId":"<uuid>","paramDefId":")" +
                d2 +
                R"(","value":"new","isEnabled":false}],"waypoints":[],"externalId":null,"label":"back","color":null})");
  // The masked comparison above cannot tell one UUID from another, so the link to the restored
  // edge is checked here.
  EXPECT_NE(a.body.find(R"("edgeId":")" + id + "\""), std::string::npos);
  EXPECT_EQ(announced(), "api:graph-changed(null) edge/created ");
  EXPECT_EQ(count("SELECT count(*) FROM edge_param_values"), 1);
  auto list = get("/api/edges").body;
  // The restored edge was created first but is now listed after the later one, as if newly
  // inserted.
  EXPECT_LT(list.find(later), list.find(id));

  auto plain = restore(R"({"id":")" + id + R"(","sourceId":"A","targetId":"B","paramValues":[]})");
  EXPECT_NE(plain.body.find(R"("waypoints":null)"), std::string::npos) << plain.body;
  announced();

  const std::string stored = dump();
  struct Refusal {
    std::string body;
    std::string error;
  } refusals[] = {
      {R"({"id":")" + id + R"(","sourceId":"A","targetId":"nobody","paramValues":[]})", kForeignKey},
      {R"({"id":")" + id +
           R"(","sourceId":"A","targetId":"B","paramValues":[{"id":"v","edgeId":"x",)"
           R"("paramDefId":"nope","isEnabled":true}]})",
       kForeignKey},
      // Another edge's external id: nothing is deleted to make room.
      {R"({"id":")" + id + R"(","sourceId":"A","targetId":"B","externalId":"taken","paramValues":[]})",
       R"({"error":"UNIQUE constraint failed: edges.external_id"})"},
  };
  // Each body names the existing edge, so a restore that had removed the old row and then failed
  // without a rollback would show as a missing edge in dump().
  for (const auto& r : refusals) {
    auto refused = restore(r.body);
    EXPECT_EQ(refused.status, 500) << r.body;
    EXPECT_EQ(refused.body, r.error) << r.body;
    EXPECT_EQ(dump(), stored) << r.body;
    EXPECT_EQ(announced(), "") << r.body;
  }
}

// Parameterised tests belong to the fixture they name, so the derived fixture needs its own line
// and does not run the tests of EdgeRoutes again.
TES_INSTANTIATE_OVER_PROTOCOLS(EdgeRoutes);
TES_INSTANTIATE_OVER_PROTOCOLS(EdgeRestore);

}  // namespace
}  // namespace tes::http_api
