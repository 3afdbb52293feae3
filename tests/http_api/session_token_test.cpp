// The session token check on a test router behind a real server, over both protocols.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "http_api/answers.hpp"
#include "http_api/require_session_token.hpp"
#include "http_api/router.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "support/http_client.hpp"

namespace tes::http_api {
namespace {

// Runs the token check in front of a small router on a real server and sends requests with the
// token in the header, in the query or missing. A request that passes goes on to the router, whose
// one route echoes the target and header it received; a refused one gets 401 from the check
// itself. The server belongs to the fixture, so a test gets its own. The empty token is tested
// without a server, by calling the handler directly.
class SessionTokenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Router r;
    r.route("GET", "/api/ping", [](RouteRequest req, net::Reply reply) {
      // The request arrives unchanged, header and query included.
      auto* auth = req.http.header("authorization");
      reply(json_answer(200, "{\"seen\":\"" + req.http.target + "|" + (auth ? *auth : "") + "\"}"));
    });
    // Port 0 lets the system pick a free port, which server->port() tells later.
    auto bound = net::HttpServer::bind("127.0.0.1", 0);
    ASSERT_TRUE(bound);
    server = std::move(*bound);
    server->start(require_session_token("AB-12 x", to_handler(std::move(r))));
  }
  std::unique_ptr<net::HttpServer> server;
};

TEST_F(SessionTokenTest, PassesOnlyTheJoinToken) {
  struct Case {
    const char* target;
    const char* authorization;  // null: no header
    bool passes;
  } cases[] = {
      {"/api/ping", "Bearer AB-12 x", true},
      {"/api/ping", "Bearer ab-12 x", false},
      {"/api/ping", "bearer AB-12 x", false},
      {"/api/ping", "Bearer  AB-12 x", false},
      {"/api/ping", "Bearer AB-12 ", false},
      {"/api/ping", nullptr, false},
      {"/api/ping", "Bearer ", false},
      // The header wins over the query when it counts.
      {"/api/ping?token=AB-12%20x", "Bearer wrong", false},
      // Another scheme does not count: the query is used.
      {"/api/ping?token=AB-12%20x", "Basic abc", true},
      // The query value is percent-decoded (the interface URL-encodes it).
      {"/api/ping?token=AB-12%20x", nullptr, true},
      {"/api/ping?a=1&token=AB-12%20x&token=no", nullptr, true},
      {"/api/ping?token=no&token=AB-12%20x", nullptr, false},
      {"/api/ping?mytoken=AB-12%20x", nullptr, false},
      {"/api/ping?a=token=AB-12%20x", nullptr, false},
      {"/api/ping?token=AB-12+x", nullptr, false},
      {"/api/ping?token=", nullptr, false},
      {"/api/unknown?token=AB-12%20x", nullptr, true},  // then 404 from the router
  };
  for (auto answer_of : {test::http1, test::http2}) {
    // A header starting with "Bearer " is compared byte for byte and settles the matter, so a
    // wrong one fails despite a good query. Otherwise the first token parameter counts:
    // "token=no&token=AB-12%20x" fails. "%20" decodes to the space, while "+" stays a plus.
    for (auto& c : cases) {
      test::ClientRequest req{.method = "GET", .target = c.target, .headers = {}, .body = {}};
      if (c.authorization) req.headers.push_back({"Authorization", c.authorization});
      auto a = answer_of(server->port(), req);
      if (!c.passes) {
        EXPECT_EQ(a.status, 401) << c.target << " " << (c.authorization ? c.authorization : "-");
        EXPECT_EQ(a.body, R"({"error":"Valid session token required."})");
        EXPECT_EQ(*a.header("content-type"), "application/json");
      } else if (std::string_view(c.target).starts_with("/api/ping")) {
        EXPECT_EQ(a.status, 200) << c.target;
        EXPECT_EQ(a.body,
                  std::string("{\"seen\":\"") + c.target + "|" + (c.authorization ? c.authorization : "") + "\"}");
      } else {
        // The 404 comes from the router, which proves that the check let the request through.
        EXPECT_EQ(a.status, 404) << c.target;
      }
    }
  }
}

TEST(SessionToken, EmptyExpectedTokenRefusesEverything) {
  net::HttpRequest req;
  req.method = "GET";
  // The empty query value equals the empty expected token, so a plain comparison would let this
  // request in.
  req.target = "/api/ping?token=";
  int status = 0;
  bool reached = false;
  // The lambdas write to locals by reference and the status is read right after, so the refusal
  // must be answered before the call returns.
  require_session_token("", [&](net::HttpRequest, net::Reply) { reached = true; })(
      std::move(req), net::Reply([&](net::HttpResponse r) { status = r.status; }));
  EXPECT_FALSE(reached);
  EXPECT_EQ(status, 401);
}

}  // namespace
}  // namespace tes::http_api
