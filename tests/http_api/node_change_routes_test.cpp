// PUT /api/nodes, PATCH /api/nodes/{id}, PATCH /api/nodes/batch-positions and DELETE
// /api/nodes/{id} against a real server: what each writes and keeps, the failures that roll
// back and announce nothing, and the change events of each success.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "http_api/api_fixture.hpp"
#include "http_api/node_routes_fixture.hpp"

namespace tes::http_api {
namespace {

using test::NodeRoutesTest;

// The dash is spelled as its three UTF-8 bytes, so the comparison holds whatever encoding the
// compiler assumes for the source. The space after \x94 ends the escape; a hex digit right there
// would be read as part of it.
constexpr const char* kUpsertRefusal =
    "{\"error\":\"PUT /api/nodes upserts by externalId \xE2\x80\x94 include a non-empty externalId\"}";

// Each test sends its requests through the inherited helpers and then looks in two places: the
// stored row, read by SQL, and the announcements. events.sent grows until it is cleared, while
// changes() hands over what came since its last call, so a test must empty both after its setup.
class NodeChangeRoutes : public NodeRoutesTest {
 protected:
  // The stored row's columns as one text, to compare before and after.
  std::string row_of(const std::string& id) {
    // In SQL, NULL joined to any text gives NULL, so a single empty column would blank the whole
    // row; ifnull puts the word NULL there instead. The select list begins ifnull(id, 'NULL') ||
    // '|' || ifnull(title, 'NULL').
    std::string columns;
    // The order counts: the patch cases below match runs of neighbouring columns, such as
    // is_pinned, is_expand_pinned, z_order, kind, width.
    for (const char* c :
         {"id",          "title",           "description",      "event_date",       "date_added",  "x",
          "y",           "color",           "confidence",       "impact_magnitude", "external_id", "tags",
          "data_source", "is_pinned",       "is_expand_pinned", "z_order",          "kind",        "width",
          "height",      "render_markdown", "show_thumbnail"})
      columns += std::string(columns.empty() ? "" : " || '|' || ") + "ifnull(" + c + ", 'NULL')";
    // The id goes into the statement as it stands, so it must hold no single quote.
    return text("SELECT " + columns + " FROM nodes WHERE id = '" + id + "'");
  }
  // Both texts are pasted in without JSON escaping, so a quote or backslash in value would break
  // the body.
  std::string value_json(const std::string& def, const std::string& value) {
    return R"({"paramDefId":")" + def + R"(","value":")" + value + R"(","isEnabled":true,"showOnCard":true})";
  }
  // A node with every column filled and two parameter values.
  std::string full_node(const std::string& external_id) {
    // The two values need two different definitions, since a node keeps one value per definition.
    const auto defs = node_def_ids();
    auto a = json("POST", "/api/nodes",
                  R"({"title":"Full","description":"D","eventDate":"2020","x":5,"y":6,"color":"#fff","confidence":7,)"
                  R"("impactMagnitude":-2,"externalId":")" +
                      external_id + R"(","tags":["a","b"],"dataSource":{"k":[1]},"kind":"note","paramValues":[)" +
                      value_json(defs[0], "v0") + "," + value_json(defs[1], "v1") + "]}");
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and so compile only in
    // void functions.
    EXPECT_EQ(a.status, 201) << a.body;
    // Values away from the defaults (width NULL, is_pinned 0, z_order 0), so that a later request
    // which wrongly resets one of them shows up in row_of.
    exec("UPDATE nodes SET width = 10, height = 20, is_pinned = 1, z_order = 3 WHERE external_id = '" + external_id +
         "'");
    // Drops what the create announced, so that a test counts its own requests alone.
    events.sent.clear();
    changes();
    return node_of(a).id;
  }
};

TEST_P(NodeChangeRoutes, PutRefusesAnAbsentNullOrEmptyExternalId) {
  for (const char* body : {"{}", R"({"externalId":null,"title":"T"})", R"({"externalId":"","title":"T"})"}) {
    auto a = json("PUT", "/api/nodes", body);
    EXPECT_EQ(a.status, 400) << body;
    EXPECT_EQ(a.body, kUpsertRefusal) << body;
  }
  // One check after the loop covers all three bodies: a node stored by any of them would still be
  // there.
  EXPECT_EQ(count("SELECT count(*) FROM nodes"), 0);
  EXPECT_TRUE(events.sent.empty());
  EXPECT_TRUE(changes().empty());
  // A space is not empty and is not trimmed away, so it inserts a node under that very id. It
  // comes after the checks for silence because this request succeeds.
  auto blank = json("PUT", "/api/nodes", R"({"externalId":" "})");
  EXPECT_EQ(blank.status, 201) << blank.body;
  EXPECT_EQ(node_of(blank).external_id, " ");
}

TEST_P(NodeChangeRoutes, PutInsertsAnUnknownExternalIdFromTheGivenFields) {
  // Only externalId is needed here: the title falls back to empty text and both coordinates to 0.
  auto bare = json("PUT", "/api/nodes", R"({"externalId":"k1"})");
  ASSERT_EQ(bare.status, 201) << bare.body;
  for (const char* part :
       {R"("title":"")", R"("x":0.0)", R"("y":0.0)", R"("kind":"standard")", R"("tags":[])", R"("externalId":"k1")"})
    EXPECT_NE(bare.body.find(part), std::string::npos) << part << " in " << bare.body;
  EXPECT_TRUE(std::regex_match(node_of(bare).id, std::regex(test::kUuidPattern)));

  auto flags = json("PUT", "/api/nodes",
                    R"({"externalId":"k2","renderMarkdown":false,"showThumbnail":false,"isPinned":true,)"
                    R"("isExpandPinned":true,"zOrder":9,"width":30})");
  ASSERT_EQ(flags.status, 201) << flags.body;
  // On insert the flags and the z order of the body are passed over: false, false, true, true and
  // 9 are sent, 1, 1, 0, 0 and 0 are stored. The width from the same body is kept, so the body was
  // not ignored as a whole.
  EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE external_id = 'k2' AND render_markdown = 1 AND "
                  "show_thumbnail = 1 AND is_pinned = 0 AND is_expand_pinned = 0 AND z_order = 0 AND width = 30"),
            1);
  EXPECT_EQ(graph_events(), 2u);
  // An insert through PUT is announced as updated, not as created, though its status is 201.
  EXPECT_EQ(changes(), (std::vector<std::string>{"node/updated", "node/updated"}));
}

TEST_P(NodeChangeRoutes, PutUpdatesAKnownExternalIdFieldByField) {
  const std::string id = full_node("k");
  const std::string before = row_of(id);
  // The null description must leave the stored "D" alone: null counts here as a field not given.
  auto title = json("PUT", "/api/nodes", R"({"externalId":"k","title":"Renamed","description":null})");
  ASSERT_EQ(title.status, 200) << title.body;
  EXPECT_EQ(node_of(title).id, id);
  // The bars are escaped because a bare one means "or" in a regex, and they tie the match to a
  // whole column. Everything but the title must equal the old row.
  EXPECT_EQ(row_of(id), std::regex_replace(before, std::regex("\\|Full\\|"), "|Renamed|"));

  const auto defs = node_def_ids();
  // An update treats these fields differently from one another: renderMarkdown is taken over,
  // isPinned and zOrder are not, so the 1 and 3 set by full_node remain.
  auto a = json("PUT", "/api/nodes",
                R"({"externalId":"k","renderMarkdown":false,"isPinned":false,"zOrder":0,"paramValues":[)" +
                    value_json(defs[0], "new") + "]}");
  ASSERT_EQ(a.status, 200) << a.body;
  // The queries need no WHERE, as full_node stored the only row.
  EXPECT_EQ(count("SELECT render_markdown FROM nodes"), 0);
  EXPECT_EQ(count("SELECT is_pinned FROM nodes"), 1);
  EXPECT_EQ(count("SELECT z_order FROM nodes"), 3);
  const TesNode node = node_of(a);
  ASSERT_EQ(node.param_values.size(), 2u);
  // Values are merged by definition: the one sent becomes "new", the one left out keeps "v1".
  // Looking at the definition id keeps the check free of the order they come in.
  for (const auto& v : node.param_values) EXPECT_EQ(v.value, v.param_def_id == defs[0] ? "new" : "v1");
  EXPECT_EQ(graph_events(), 2u);
  EXPECT_EQ(changes(), (std::vector<std::string>{"node/updated", "node/updated"}));
}

TEST_P(NodeChangeRoutes, PatchWritesOnlyTheGivenFields) {
  const std::string id = full_node("k");
  const std::string before = row_of(id);
  // The from text carries its separators so that it meets the right columns. For the pin case
  // "|1|0|3|note|10.0|" covers is_pinned to width, and the patch turns it into "|0|0|8|note|1.5|".
  // The two cases with an empty from expect no change: a null description, an id, a date added and
  // links in the body are all passed over.
  struct Case {
    const char* body;
    const char* from;  // the stored row's text that changes, and what it becomes
    const char* to;
  } cases[] = {
      {"{}", "", ""},
      {R"({"description":null,"id":"other","dateAdded":"1999","links":[]})", "", ""},
      {R"({"tags":[]})", R"(|["a","b"]|)", "|[]|"},
      {R"({"isPinned":false,"zOrder":8,"width":1.5})", "|1|0|3|note|10.0|", "|0|0|8|note|1.5|"},
      {R"({"renderMarkdown":false,"showThumbnail":false})", "|1|1", "|0|0"},
      {R"({"dataSource":[null]})", R"(|{"k":[1]}|)", "|[null]|"},
  };
  for (const auto& c : cases) {
    // Undoes what the case before changed. A new case that touches another column must have it
    // reset here too, or the assertion below stops the test.
    exec(
        "UPDATE nodes SET tags = '[\"a\",\"b\"]', data_source = '{\"k\":[1]}', is_pinned = 1, z_order = 3, "
        "width = 10, render_markdown = 1, show_thumbnail = 1");
    ASSERT_EQ(row_of(id), before);
    auto a = json("PATCH", "/api/nodes/" + id, c.body);
    EXPECT_EQ(a.status, 200) << c.body << ": " << a.body;
    // The answer must be the node as a GET reads it back, byte for byte.
    EXPECT_EQ(a.body, get("/api/nodes/" + id).body) << c.body;
    std::string want = before;
    // If from is not in the row, find gives npos and replace throws, so an outdated case fails
    // instead of passing unnoticed.
    if (*c.from) want.replace(want.find(c.from), std::string(c.from).size(), c.to);
    EXPECT_EQ(row_of(id), want) << c.body;
  }
  // No case sends paramValues, and both values must outlive all the patches.
  EXPECT_EQ(count("SELECT count(*) FROM node_param_values"), 2);
  // One event for each case, the empty patch included: a patch that changes nothing is announced
  // too.
  EXPECT_EQ(graph_events(), std::size(cases));
  EXPECT_EQ(changes(), std::vector<std::string>(std::size(cases), "node/updated"));
}

TEST_P(NodeChangeRoutes, FailedPatchesRollBackAndAnnounceNothing) {
  const std::string id = full_node("k");
  // Holds the external id that the second case tries to take.
  full_node("other");
  const std::string before = row_of(id);
  // The first two bodies pair a valid new title with a part the database refuses, so a title that
  // stayed behind would reveal a patch written in part.
  struct Case {
    std::string target;
    std::string body;
    int status;
    std::string error;
  } cases[] = {
      {"/api/nodes/" + id,
       R"({"title":"Changed","paramValues":[{"paramDefId":"nope","isEnabled":true,"showOnCard":true}]})", 500,
       R"({"error":"FOREIGN KEY constraint failed"})"},
      {"/api/nodes/" + id, R"({"title":"Changed","externalId":"other"})", 500,
       R"({"error":"UNIQUE constraint failed: nodes.external_id"})"},
      {"/api/nodes/zzz", "{}", 404, R"({"error":"Node 'zzz' not found"})"},
  };
  for (const auto& c : cases) {
    auto a = json("PATCH", c.target, c.body);
    EXPECT_EQ(a.status, c.status) << c.body;
    EXPECT_EQ(a.body, c.error) << c.body;
  }
  // Checked once after all cases, since any leftover of an earlier one would still be in the row.
  EXPECT_EQ(row_of(id), before);
  EXPECT_EQ(count("SELECT count(*) FROM nodes"), 2);
  EXPECT_TRUE(events.sent.empty());
  EXPECT_TRUE(changes().empty());
}

TEST_P(NodeChangeRoutes, BatchPositionsMoveTheKnownNodes) {
  add_node("a", "A", "2025-01-01T00:00:00Z");
  // An empty list succeeds and is still announced; it is one of the two events counted at the end.
  auto empty = json("PATCH", "/api/nodes/batch-positions", "[]");
  EXPECT_EQ(empty.status, 204);
  EXPECT_EQ(empty.body, "");
  // An entry may be an object or an array of id, x and y. The unknown id is skipped: it neither
  // fails the request nor adds a node.
  auto a = json("PATCH", "/api/nodes/batch-positions", R"([{"id":"a","x":1.5,"y":-2},["missing",3,4]])");
  EXPECT_EQ(a.status, 204) << a.body;
  // The columns hold floating-point numbers, so the -2 of the body reads back as -2.0.
  EXPECT_EQ(text("SELECT x || ',' || y FROM nodes"), "1.5,-2.0");
  EXPECT_EQ(count("SELECT count(*) FROM nodes"), 1);
  // Without y the list cannot be read, and nothing is announced: three requests succeed or fail
  // here, yet two events are expected.
  auto unreadable = json("PATCH", "/api/nodes/batch-positions", R"([{"id":"a","x":9}])");
  EXPECT_EQ(unreadable.status, 422);
  EXPECT_EQ(graph_events(), 2u);
  EXPECT_EQ(changes(), (std::vector<std::string>{"node/updated", "node/updated"}));
}

TEST_P(NodeChangeRoutes, DeleteTakesTheNodeWithItsEdgesAndAcceptsAnUnknownId) {
  add_node("a", "A", "2025-01-01T00:00:00Z");
  add_node("b", "B", "2025-01-01T00:00:00Z");
  // One edge leaves a, one enters it, and one does not touch it, so a delete that follows a single
  // direction would leave "ab" or "ba" behind.
  add_edge("ab", "a", "b");
  add_edge("ba", "b", "a");
  add_edge("bb", "b", "b");
  // The unknown id gets the same 204 as the stored one, and the same announcement.
  for (const char* id : {"a", "unknown"}) {
    auto a = send("DELETE", std::string("/api/nodes/") + id);
    EXPECT_EQ(a.status, 204) << id;
    EXPECT_EQ(a.body, "");
  }
  EXPECT_EQ(count("SELECT count(*) FROM nodes"), 1);
  // A single edge is left, so group_concat needs no order.
  EXPECT_EQ(text("SELECT group_concat(id) FROM edges"), "bb");
  EXPECT_EQ(graph_events(), 2u);
  EXPECT_EQ(changes(), (std::vector<std::string>{"node/deleted", "node/deleted"}));
}

// Runs each test once per protocol; GetParam() is the function that sends the request. Without an
// instantiation the TEST_P bodies would not run.
TES_INSTANTIATE_OVER_PROTOCOLS(NodeChangeRoutes);

}  // namespace
}  // namespace tes::http_api
