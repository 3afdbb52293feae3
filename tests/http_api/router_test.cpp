// Exact routing: fixed segments over "{id}", 404 and 405, HEAD as GET.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "http_api/answers.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "json/write.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"
#include "records/graph_stats.hpp"
#include "util/panic.hpp"
#include "util/result.hpp"

namespace tes::http_api {
namespace {

// Each route answers with its own name and the id it saw.
Router sample_router() {
  Router r;
  // Builds a handler that holds its own copy of the name, because the handler outlives this call
  // inside the router. The table below can then tell from the body alone which route was taken.
  auto named = [](std::string name) {
    return [name](RouteRequest req, net::Reply reply) {
      net::HttpResponse res;
      // The id is echoed as the router cut it out of the path, still percent-encoded:
      // "/api/nodes/%62atch" gives "get:%62atch", not "get:batch".
      res.body = name + (req.raw_id.empty() ? "" : ":" + req.raw_id);
      reply(std::move(res));
    };
  };
  r.route("GET", "/api/nodes", named("list"));
  r.route("POST", "/api/nodes/batch", named("batch"));
  r.route("PATCH", "/api/nodes/batch-positions", named("positions"));
  r.route("GET", "/api/nodes/{id}", named("get"));
  r.route("PATCH", "/api/nodes/{id}", named("patch"));
  r.route("GET", "/api/nodes/{id}/links", named("links"));
  // Two methods on one path, so that a refused PUT has more than one method to list in its Allow
  // header.
  r.route("DELETE", "/api/links/{id}", named("delete-link"));
  r.route("PATCH", "/api/links/{id}", named("patch-link"));
  r.route("POST", "/api/tabs/{id}/activate", named("activate"));
  return r;
}

// Returns what the handler replied. The reply writes into a local by reference, so this works only
// with handlers that reply before handle returns, as those of sample_router do.
net::HttpResponse call(const Router& r, std::string method, std::string target) {
  net::HttpRequest req;
  req.method = std::move(method);
  req.target = std::move(target);
  net::HttpResponse out;
  r.handle(std::move(req), net::Reply([&](net::HttpResponse res) { out = std::move(res); }));
  return out;
}

TEST(Router, MatchesExactlyWithFixedSegmentsFirst) {
  auto r = sample_router();
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* body;
  } cases[] = {
      {"GET", "/api/nodes", 200, "list"},
      {"GET", "/api/nodes?tag=a/b", 200, "list"},
      {"GET", "/api/nodes/n1", 200, "get:n1"},
      {"GET", "/api/nodes/%62atch", 200, "get:%62atch"},
      {"PATCH", "/api/nodes/n1", 200, "patch:n1"},
      {"POST", "/api/nodes/batch", 200, "batch"},
      {"GET", "/api/nodes/batch", 405, ""},  // never the node "batch"
      {"PATCH", "/api/nodes/batch", 405, ""},
      {"PATCH", "/api/nodes/batch-positions", 200, "positions"},
      {"GET", "/api/nodes/n1/links", 200, "links:n1"},
      {"DELETE", "/api/links/l1", 200, "delete-link:l1"},
      {"PATCH", "/api/links/l1", 200, "patch-link:l1"},
      {"PUT", "/api/links/l1", 405, ""},
      {"POST", "/api/tabs/t1/activate", 200, "activate:t1"},
      {"HEAD", "/api/nodes", 200, "list"},  // the transport leaves out the body
      {"GET", "/api/nodes/", 404, ""},      // an empty segment is no id
      {"GET", "/api/nodes/n1/", 404, ""},
      {"GET", "/api/Nodes", 404, ""},
      {"GET", "/api", 404, ""},
      {"GET", "/api/unknown", 404, ""},
      {"GET", "*", 404, ""},
  };
  for (auto& c : cases) {
    auto res = call(r, c.method, c.target);
    EXPECT_EQ(res.status, c.status) << c.method << " " << c.target;
    EXPECT_EQ(res.body, c.body) << c.method << " " << c.target;
  }
  // The methods of the matched path are joined by a comma without a space.
  EXPECT_EQ(*call(r, "PUT", "/api/links/l1").header("allow"), "DELETE,PATCH");
}

TEST(Router, PathIdIsPercentDecoded) {
  RouteRequest req;
  // "%20" and "%2F" become a space and a slash, "%zz" is not hexadecimal and stays as written, and
  // "+" is not turned into a space. The slash can be part of an id because decoding comes after
  // the path was split.
  req.raw_id = "a%20b%2Fc%zz+";
  EXPECT_EQ(take_path_id(req).value(), "a b/c%zz+");
  // The byte 0xFF cannot occur in UTF-8, so this id is refused with 400 instead of being passed
  // on.
  req.raw_id = "%FF";
  auto bad = take_path_id(req);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().status, 400);
  EXPECT_TRUE(bad.error().body.starts_with("Invalid URL: ")) << bad.error().body;
}

TEST(HandlerFrame, JobOutcomesBecomeAnswers) {
  // Runs a job through run_job and waits for its outcome. The callback refers to the local
  // promise, which stays alive because get blocks until a value is set, whichever thread sets it.
  auto run = [](std::move_only_function<Result<int>()> job) {
    std::promise<Result<int>> p;
    auto f = p.get_future();
    run_job<int>(std::move(job), [&p](Result<int> r) { p.set_value(std::move(r)); });
    return f.get();
  };
  EXPECT_EQ(run([] { return Result<int>(7); }).value(), 7);
  EXPECT_EQ(run([]() -> Result<int> { return fail("Query returned no rows"); }).error(), "Query returned no rows");
  // The message is quoted and its own quotes are escaped, so bad "x" ends up as "bad \"x\"". What
  // stands between "task " and " panicked" is left open.
  auto thrown = run([]() -> Result<int> { throw std::runtime_error("bad \"x\""); });
  EXPECT_TRUE(thrown.error().starts_with("task ")) << thrown.error();
  EXPECT_TRUE(thrown.error().ends_with(" panicked with message \"bad \\\"x\\\"\"")) << thrown.error();
  auto panic = run([]() -> Result<int> { throw Panic("lost the row"); });
  EXPECT_TRUE(panic.error().ends_with(" panicked with message \"lost the row\"")) << panic.error();
  // With no message to show, the text stops at " panicked"; a thrown value that is no exception
  // object, such as the 5 below, ends the same way.
  auto bare = run([]() -> Result<int> { throw Panic(); });
  EXPECT_TRUE(bare.error().ends_with(" panicked")) << bare.error();
  auto odd = run([]() -> Result<int> { throw 5; });
  EXPECT_TRUE(odd.error().ends_with(" panicked")) << odd.error();

  auto ok = answer_json(Result<std::int64_t>(3), 201);
  EXPECT_EQ(ok.status, 201);
  EXPECT_EQ(ok.body, "3");
  EXPECT_EQ(*ok.header("content-type"), "application/json");
  // The status passed in counts for success only: a failed result answers 500 although 200 was
  // asked for.
  auto failed = answer_json(Result<std::int64_t>(fail("No active tab")), 200);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, R"({"error":"No active tab"})");
  // A successful lookup that found nothing is told apart from a failed one: it answers 404 with
  // the given text.
  auto missing = answer_record(Result<std::optional<std::int64_t>>(std::nullopt), 200, "Node 'x' not found");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, R"({"error":"Node 'x' not found"})");
  EXPECT_EQ(answer_no_content(Status()).status, 204);
}

TEST(AnswerRecords, WriteTheirMembersInOrder) {
  // An absent value is written as null; its key is not left out.
  EXPECT_EQ(records::to_text(AppSettingEntry{"snap_to_grid", std::nullopt}), R"({"key":"snap_to_grid","value":null})");
  EXPECT_EQ(records::to_text(GraphStats{1, 2, 3, 4, 5}), R"({"nodes":1,"edges":2,"regions":3,"links":4,"media":5})");
  EXPECT_EQ(records::to_text(PingReply{"ok", "1.0"}), R"({"status":"ok","version":"1.0"})");
  // The score is written from the float itself. Widened to double first, 0.1f would show as
  // 0.10000000149011612.
  EXPECT_EQ(records::to_text(SemanticHit{"n1", "T", std::nullopt, 0.1f}),
            R"({"id":"n1","title":"T","summary":null,"score":0.1})");
  // JSON has no NaN, so the score becomes null and the record stays readable.
  EXPECT_EQ(records::to_text(SemanticHit{"n1", "T", "s", std::numeric_limits<float>::quiet_NaN()}),
            R"({"id":"n1","title":"T","summary":"s","score":null})");
  EXPECT_EQ(records::to_text(SemanticHit{"n", "t", std::nullopt, 1.0f}),
            R"({"id":"n","title":"t","summary":null,"score":1.0})");
  EXPECT_EQ(records::to_text(ErrorBody{"No active tab"}), R"({"error":"No active tab"})");
}

TEST(AnswerRecords, ScoresHaveTheShortestDigitsOfTheirOwnFloat) {
  // The edges of the format: the sign of a negative zero is kept, large and small values switch to
  // an exponent, and the smallest float, about 1.4e-45, needs just one digit to be told from its
  // neighbours. Infinity becomes null, as NaN does.
  const std::pair<float, const char*> cases[] = {
      {0.3f, "0.3"},
      {-0.0f, "-0.0"},
      {1e-7f, "1e-7"},
      {123456.7f, "123456.7"},
      {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& [score, text] : cases) {
    std::string out;
    json::Writer w(out);
    records::write(w, score);
    EXPECT_EQ(out, text) << score;
  }
}

}  // namespace
}  // namespace tes::http_api
