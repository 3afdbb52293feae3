// GET /api/trace against a real server and a real tab database: the walk's answer in both
// directions, the query and direction checks before any database work, the seed check,
// and the diagnostic line on the standard error stream.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "http_api/api_fixture.hpp"

namespace tes::http_api {
namespace {

// Sends traces over a small graph in a real tab database and compares status and body exactly. A
// request is checked in steps, and the first failure answers: the query fields, then the
// direction, then the lock, the active tab and the seed node. After that the walk gives nodes with
// their hops, the edges and the totals, and no web-view event is sent. The variable for the
// diagnostic line is shared by the whole process, so the fixture unsets it before and after a
// test.
constexpr const char* kBadDirection = R"({"error":"direction must be 'downstream' or 'upstream'"})";
// The seed is listed with hop 0 but not counted: three nodes, reachedCount 2.
constexpr const char* kChainFromA =
    R"({"seedId":"A","direction":"downstream","nodes":[{"id":"A","hop":0},{"id":"B","hop":1},)"
    R"({"id":"C","hop":2}],"edgeIds":["e1","e2"],"reachedCount":2,"maxHop":2})";

// A→B→C, the cycle X→Y→X and the lone node D.
class TraceRoute : public test::ApiServerTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, because active() needs the tab it provides.
    ApiServerTest::SetUp();
    auto& conn = active();
    for (const char* id : {"A", "B", "C", "D", "X", "Y"})
      ASSERT_TRUE(
          conn.execute("INSERT INTO nodes (id, title, date_added) VALUES (?1, ?1, '2025-01-01T00:00:00Z')", id));
    // e2 is inserted before e1, and a walk upstream from C meets e2 first, yet the answers list e1
    // first: edge ids come sorted, not in insertion or walk order.
    struct Edge {
      const char *id, *source, *target;
    } edges[] = {{"e2", "B", "C"}, {"e1", "A", "B"}, {"x1", "X", "Y"}, {"x2", "Y", "X"}};
    for (const auto& e : edges)
      ASSERT_TRUE(
          conn.execute("INSERT INTO edges (id, source_id, target_id, created_at) "
                       "VALUES (?1, ?2, ?3, '2025-01-01T00:00:00Z')",
                       e.id, e.source, e.target));
    unsetenv("TESSARIN_DEBUG");
  }
  void TearDown() override { unsetenv("TESSARIN_DEBUG"); }
};

TEST_P(TraceRoute, AnswersByQuery) {
  struct Case {
    const char* target;
    int status;
    std::string body;
  } cases[] = {
      {"/api/trace?from=A", 200, kChainFromA},
      {"/api/trace?direction=downstream&from=A&other=1", 200, kChainFromA},
      {"/api/trace?from=C&direction=upstream", 200,
       R"({"seedId":"C","direction":"upstream","nodes":[{"id":"C","hop":0},{"id":"B","hop":1},)"
       R"({"id":"A","hop":2}],"edgeIds":["e1","e2"],"reachedCount":2,"maxHop":2})"},
      {"/api/trace?from=X", 200,
       R"({"seedId":"X","direction":"downstream","nodes":[{"id":"X","hop":0},{"id":"Y","hop":1}],)"
       R"("edgeIds":["x1","x2"],"reachedCount":1,"maxHop":1})"},
      {"/api/trace?from=D", 200,
       R"({"seedId":"D","direction":"downstream","nodes":[{"id":"D","hop":0}],"edgeIds":[],"reachedCount":0,"maxHop":0})"},
      {"/api/trace?from=A&direction=upstream", 200,
       R"({"seedId":"A","direction":"upstream","nodes":[{"id":"A","hop":0}],"edgeIds":[],"reachedCount":0,"maxHop":0})"},
      {"/api/trace?from=nobody&direction=Upstream", 400, kBadDirection},
      {"/api/trace?from=nobody&direction=", 400, kBadDirection},
      {"/api/trace?from=nobody&direction=both", 400, kBadDirection},
      {"/api/trace?from=A&direction=downstream%20", 400, kBadDirection},
      {"/api/trace?from=no%20body", 404, R"({"error":"Node 'no body' not found"})"},
      {"/api/trace?from=", 404, R"({"error":"Node '' not found"})"},
      {"/api/trace", 400, "Failed to deserialize query string: missing field `from`"},
      {"/api/trace?direction=upstream", 400, "Failed to deserialize query string: missing field `from`"},
      {"/api/trace?from=A&from=B", 400, "Failed to deserialize query string: duplicate field `from`"},
  };
  // In the cycle X→Y→X, x2 leads back to the seed: the edge is listed, but X keeps hop 0 and is
  // not counted, so reachedCount is 1. An empty from is a seed that is not found (404), while an
  // absent one is a query error (400).
  for (const auto& c : cases) {
    auto a = get(c.target);
    EXPECT_EQ(a.status, c.status) << c.target;
    EXPECT_EQ(a.body, c.body) << c.target;
  }
  EXPECT_TRUE(events.sent.empty());
}

TEST_P(TraceRoute, DirectionIsCheckedBeforeTheTab) {
  app->lock()->active_tab_id.clear();
  EXPECT_EQ(get("/api/trace?from=A&direction=both").body, kBadDirection);
  auto a = get("/api/trace?from=A");
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.body, R"({"error":"No active tab"})");
  // Both faults exist now; the lock is reported, since it is taken before the active tab is looked
  // up.
  app->poison();
  EXPECT_EQ(get("/api/trace?from=A").body, R"({"error":"DB lock poisoned"})");
}

TEST_P(TraceRoute, DiagnosticLineOnlyForSuccessfulTracesWhileTheVariableIsSet) {
  struct Case {
    const char* debug;  // null: unset
    const char* target;
    const char* line;
  } cases[] = {
      {"", "/api/trace?from=A", "[api trace] seed=A reached=2 maxHop=2\n"},
      {"1", "/api/trace?from=C&direction=upstream", "[api trace] seed=C reached=2 maxHop=2\n"},
      {"1", "/api/trace?from=nobody", ""},
      {"1", "/api/trace?from=A&direction=both", ""},
      {"\xff", "/api/trace?from=A", ""},  // not valid UTF-8: counts as unset
      {nullptr, "/api/trace?from=A", ""},
  };
  for (const auto& c : cases) {
    // The server runs in this process and reads the variable at request time, so it can change
    // between cases. An empty value counts as set.
    if (c.debug) setenv("TESSARIN_DEBUG", c.debug, 1);
    else unsetenv("TESSARIN_DEBUG");
    ::testing::internal::CaptureStderr();
    // The line must be written before the answer is sent, or the capture could end without it.
    const int status = get(c.target).status;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.target;
    EXPECT_NE(status, 0);
  }
}

TES_INSTANTIATE_OVER_PROTOCOLS(TraceRoute);

}  // namespace
}  // namespace tes::http_api
