// GET /api/stats, GET /api/graph and POST /api/import against a real server and a real tab
// database: counts, the round trip of the document, the version check, refusals before any
// database work, and the web-view event of a successful import only.
#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/config_files.hpp"
#include "commands/graph_export.hpp"
#include "commands/graph_import.hpp"
#include "http_api/api_fixture.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"
#include "records/graph_export.hpp"
#include "records/node.hpp"
#include "support/http_client.hpp"
#include "support/temp_dir.hpp"

namespace tes::http_api {
namespace {

// Every check goes through the client that the fixture runs over each protocol, and expected
// bodies are compared as exact text, so key order and spacing count. A test puts a graph into the
// active tab either directly through the importer or through the import route, then reads it back
// over HTTP. The fixture's `events` list keeps growing during a test, so tests compare totals or
// differences, depending on how many imports they make.
constexpr const char* kZeroStats = R"({"nodes":0,"edges":0,"regions":0,"links":0,"media":0})";

// The path is built from `__FILE__`, two levels up from this source and then into `fixtures`, so
// moving this file to another depth breaks the lookup.
std::string fixture_graph() {
  return test::read_file(std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "graph.tessarin");
}

// An empty graph document of the given version.
std::string empty_document(int version) {
  // FailedImportKeepsTheOldGraph searches this text for the exact spelling `"nodes":[]`, so a
  // space added there would break that test.
  return R"({"version":)" + std::to_string(version) +
         R"(,"exportedAt":"2025-01-01T00:00:00Z","settings":{"presetName":"Blank","paramDefs":[],)"
         R"("edgeParamDefs":[]},"nodes":[],"edges":[],"regions":[]})";
}

class GraphRoutes : public test::ApiServerTest {
 protected:
  // Calls the importer directly instead of the route, so loading adds nothing to `events`. The
  // assertion leaves only this helper when it fails; the calling test goes on.
  void load_fixture() {
    ASSERT_EQ(import_graph_export(active(), decode_graph_export_json(fixture_graph()).value()), Status{});
  }
  std::string stats() {
    auto a = get("/api/stats");
    EXPECT_EQ(a.status, 200);
    return a.body;
  }
  // An event with the right name but another payload is not counted, so a wrong payload shows up
  // as a missing event.
  std::size_t graph_events() const {
    std::size_t n = 0;
    for (const auto& [name, payload] : events.sent) n += name == "api:graph-changed" && payload == "null";
    return n;
  }
};

TEST_P(GraphRoutes, EmptyProjectCountsZero) {
  auto a = get("/api/stats");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, kZeroStats);
  EXPECT_EQ(*a.header("content-type"), "application/json");
}

TEST_P(GraphRoutes, StatsPassTheGuardThatRefusesTheGraph) {
  // The config is rewritten between requests with no restart, so the test also needs the guard to
  // see the new settings on the next request. Switched off, the graph gives 503 whatever the
  // token; switched on, a missing token gives 401.
  ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{false, "s3cret", 57321}));
  EXPECT_EQ(get("/api/stats").body, kZeroStats);
  EXPECT_EQ(get("/api/graph").status, 503);
  ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{true, "s3cret", 57321}));
  EXPECT_EQ(get("/api/stats").body, kZeroStats);
  EXPECT_EQ(get("/api/graph").status, 401);
  EXPECT_EQ(get("/api/graph", {{"Authorization", "Bearer s3cret"}}).status, 200);
}

TEST_P(GraphRoutes, FrameFailuresOfAllThree) {
  struct Case {
    const char* name;
    void (*setup)(SharedAppState&);
    const char* error;
  } cases[] = {
      {"no active tab", [](SharedAppState& s) { s.lock()->active_tab_id = "gone"; }, R"({"error":"No active tab"})"},
      {"poisoned lock", [](SharedAppState& s) { s.poison(); }, R"({"error":"DB lock poisoned"})"},
  };
  // The tab id "gone" set by the first case is not restored, so the second case also shows that a
  // poisoned lock is reported ahead of a missing tab.
  for (const auto& c : cases) {
    c.setup(*app);
    // The braced list sends all three requests before the first answer is checked.
    for (auto a : {get("/api/stats"), get("/api/graph"), post_json("/api/import", empty_document(10))}) {
      EXPECT_EQ(a.status, 500) << c.name;
      EXPECT_EQ(a.body, c.error) << c.name;
    }
    app->clear_poison();
  }
  EXPECT_TRUE(events.sent.empty());
}

TEST_P(GraphRoutes, ExportedDocumentImportsBackUnchanged) {
  load_fixture();
  const std::string before = stats();
  EXPECT_EQ(before, R"({"nodes":2,"edges":1,"regions":1,"links":2,"media":1})");
  auto graph = get("/api/graph");
  ASSERT_EQ(graph.status, 200);
  EXPECT_EQ(*graph.header("content-type"), "application/json");
  // Only the start is compared, because the export time that follows differs from run to run.
  EXPECT_TRUE(graph.body.starts_with(R"({"version":10,"exportedAt":")")) << graph.body.substr(0, 80);
  EXPECT_EQ(graph.body.find('\n'), std::string::npos);

  auto imported = post_json("/api/import", graph.body);
  EXPECT_EQ(imported.status, 204);
  EXPECT_EQ(imported.body, "");
  EXPECT_EQ(stats(), before);
  EXPECT_EQ(graph_events(), 1u);
  // Together with the count above, this shows that nothing else was sent: neither the direct load
  // nor the reads of stats and graph add an event.
  EXPECT_EQ(events.sent.size(), 1u);
  // The same nodes come back; only the ids that the import makes afresh (the parameter
  // values and the definitions of the new preset) differ.
  auto again = get("/api/graph").body;
  // Matches version 4 UUIDs only, the 4 and the [89ab] being their fixed places. Ids of another
  // shape stay in the text and must come back literally equal.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const auto nodes_part = [&](const std::string& body) {
    // Cuts out the text from `"nodes":` up to `,"edges":`, which leaves out the export time and
    // the settings, whose values may change between the two exports.
    auto from = body.find(R"("nodes":)");
    return std::regex_replace(body.substr(from, body.find(R"(,"edges":)") - from), uuid, "<uuid>");
  };
  EXPECT_EQ(nodes_part(again), nodes_part(graph.body));
}

// Large answers are written into the room of earlier ones: each is still exactly the
// compact document of the graph at that moment, a shorter one after a longer one included.
TEST_P(GraphRoutes, LargeAnswersAreTheDocumentOfTheirMoment) {
  const auto graph_of = [](int nodes) {
    GraphExport g;
    g.version = 10;
    g.exported_at = "2025-01-01T00:00:00Z";
    g.settings.preset_name = "Large";
    // Node 0 is the source of every edge, so 3000 nodes give 2999 edges. The descriptions alone
    // come to 600,000 bytes, and their letter changes from node to node, so text left over from
    // another row would show.
    for (int i = 0; i < nodes; ++i) {
      TesNode n;
      n.id = "node-" + std::to_string(i);
      n.title = "Node " + std::to_string(i);
      n.description = std::string(200, static_cast<char>('a' + i % 26));
      n.date_added = "2025-01-01T00:00:00Z";
      n.tags = {"tag" + std::to_string(i % 10)};
      // The node is moved away here, so the edge below must take its id from `g.nodes.back()`.
      g.nodes.push_back(std::move(n));
      if (i > 0)
        g.edges.push_back({.id = "edge-" + std::to_string(i), .source_id = "node-0", .target_id = g.nodes.back().id});
    }
    return g;
  };
  // The sizes cover an equal answer, a shorter one after a longer one, and growth again. Each
  // import replaces the graph before it.
  for (int nodes : {3000, 3000, 40, 3000}) {
    ASSERT_EQ(import_graph_export(active(), graph_of(nodes)), Status{});
    auto a = get("/api/graph");
    ASSERT_EQ(a.status, 200);
    GraphExport expected = build_graph_export(active()).value();
    // 14 is the length of `"exportedAt":"`, so `at` is the first character of the time. The
    // expected document takes over that time, since the two exports are made at different moments.
    const std::size_t at = a.body.find(R"("exportedAt":")") + 14;
    expected.exported_at = a.body.substr(at, a.body.find('"', at) - at);
    std::string written;
    records::append_text(written, expected);
    EXPECT_EQ(a.body.size(), written.size()) << nodes;
    // Compared as a boolean so that a mismatch does not print two documents of hundreds of
    // kilobytes.
    EXPECT_TRUE(a.body == written) << nodes;
  }
}

// The graph is sent as its rows are written: over HTTP/1.1 chunked, on a connection that then
// takes the next request.
TEST_P(GraphRoutes, LongGraphsAreSentAsTheyAreWrittenAndKeepTheConnection) {
  GraphExport g;
  g.version = 10;
  g.exported_at = "2025-01-01T00:00:00Z";
  for (int i = 0; i < 1000; ++i) {
    TesNode n;
    n.id = "node-" + std::to_string(i);
    n.title = "Node " + std::to_string(i);
    n.description = std::string(300, 'd');
    n.date_added = "2025-01-01T00:00:00Z";
    g.nodes.push_back(std::move(n));
  }
  // This connection is HTTP/1.1 whatever the test parameter is, as chunked encoding does not exist
  // in HTTP/2.
  test::Http1Connection conn(server->port());
  const auto graph = [&] { return conn.send({.method = "GET", .target = "/api/graph", .headers = {}, .body = {}}); };
  auto empty = graph();
  ASSERT_EQ(empty.status, 200);
  EXPECT_EQ(decode_graph_export_json(empty.body).value().nodes.size(), 0u);
  ASSERT_EQ(import_graph_export(active(), g), Status{});
  // The second round reads correctly only if the first answer ended exactly at its last chunk;
  // leftover bytes would be taken for the start of the next answer.
  for (int round = 0; round < 2; ++round) {
    auto a = graph();
    ASSERT_EQ(a.status, 200) << round;
    EXPECT_EQ(*a.header("transfer-encoding"), "chunked");
    EXPECT_EQ(*a.header("content-type"), "application/json");
    auto read = decode_graph_export_json(a.body);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->nodes.size(), 1000u);
    EXPECT_EQ(read->nodes.back().description, std::string(300, 'd'));
  }
  auto counted = conn.send({.method = "GET", .target = "/api/stats", .headers = {}, .body = {}});
  EXPECT_EQ(counted.status, 200);
  EXPECT_EQ(counted.body, R"({"nodes":1000,"edges":0,"regions":0,"links":0,"media":0})");
  // The parameterised client (HTTP/1.1 or HTTP/2) gets the same document.
  auto again = get("/api/graph");
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(decode_graph_export_json(again.body).value().nodes.size(), 1000u);
}

TEST_P(GraphRoutes, OnlyVersionsThreeToTenReplaceTheGraph) {
  struct Case {
    int version;
    int status;
  } cases[] = {{2, 500}, {11, 500}, {0, 500}, {3, 204}, {10, 204}};
  for (const auto& c : cases) {
    // Reloaded for each case, because an accepted import leaves the graph empty and the next case
    // needs something to lose.
    load_fixture();
    const std::string before = stats();
    const std::size_t events_before = graph_events();
    auto a = post_json("/api/import", empty_document(c.version));
    EXPECT_EQ(a.status, c.status) << c.version;
    if (c.status == 500) {
      EXPECT_EQ(a.body, R"({"error":"Unsupported file version: )" + std::to_string(c.version) +
                            R"(. Expected version 3–10."})");
      EXPECT_EQ(stats(), before) << c.version;
      EXPECT_EQ(graph_events(), events_before) << c.version;
    } else {
      EXPECT_EQ(stats(), kZeroStats) << c.version;
      EXPECT_EQ(graph_events(), events_before + 1) << c.version;
    }
  }
}

// Two nodes share the id "twice", so the failure comes from the database while rows are being
// written. The unchanged counts show that the work done up to then was undone.
TEST_P(GraphRoutes, FailedImportKeepsTheOldGraph) {
  load_fixture();
  const std::string before = stats();
  const std::string node =
      R"({"id":"twice","title":"T","dateAdded":"2025-01-01T00:00:00Z","x":0,"y":0,"tags":[],"links":[],"media":[],"paramValues":[]})";
  std::string doc = empty_document(10);
  // 10 is the length of `"nodes":[]`, so exactly the empty list is replaced.
  doc.replace(doc.find(R"("nodes":[])"), 10, R"("nodes":[)" + node + "," + node + "]");
  auto a = post_json("/api/import", doc);
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.body, R"({"error":"UNIQUE constraint failed: nodes.id"})");
  EXPECT_EQ(stats(), before);
  EXPECT_TRUE(events.sent.empty());
  // The connection is sound afterwards: the next import goes through.
  EXPECT_EQ(post_json("/api/import", empty_document(10)).status, 204);
  EXPECT_EQ(stats(), kZeroStats);
}

TEST_P(GraphRoutes, UnreadableBodiesAreRefusedBeforeAnyDatabaseWork) {
  // With no active tab a job would answer "No active tab"; the body frame answers first.
  app->lock()->active_tab_id.clear();
  // The cases go from the missing or wrong content type, through JSON that breaks off (400) and
  // JSON of the wrong shape (422), to a body of 2,097,153 bytes, one more than 2 MiB (413). Only
  // the start of the text is given, so details may follow it.
  struct Case {
    std::vector<net::Header> headers;
    std::string body;
    int status;
    const char* text_start;
  } cases[] = {
      {{}, empty_document(3), 415, "Expected request with `Content-Type: application/json`"},
      {{{"Content-Type", "text/plain"}},
       empty_document(3),
       415,
       "Expected request with `Content-Type: application/json`"},
      {{{"Content-Type", "application/json"}}, "{\"version\":", 400, "Failed to parse the request body as JSON"},
      {{{"Content-Type", "application/json"}}, "{}", 422, "Failed to deserialize the JSON body into the target type"},
      {{{"Content-Type", "application/json"}},
       std::string(2 * 1024 * 1024 + 1, ' '),
       413,
       "Failed to buffer the request body"},
  };
  for (const auto& c : cases) {
    // Uses `send` with the headers of the case, so that the first case really goes out without a
    // content type.
    auto a = send("POST", "/api/import", c.body, c.headers);
    EXPECT_EQ(a.status, c.status) << c.text_start;
    EXPECT_TRUE(a.body.starts_with(c.text_start)) << a.body;
    // These refusals are plain text, unlike the JSON errors of the failed jobs above.
    EXPECT_EQ(*a.header("content-type"), "text/plain; charset=utf-8");
  }
  EXPECT_TRUE(events.sent.empty());
}

// Without this line the TEST_P bodies above would not run for any protocol.
TES_INSTANTIATE_OVER_PROTOCOLS(GraphRoutes);

}  // namespace
}  // namespace tes::http_api
