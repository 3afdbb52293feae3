/*
 * Runs http_post_json against a FakeEndpoint, which answers with a fixed status and body and keeps
 * the requests it received. The tests post to it, then check the returned answer or error text
 * and, where it matters, what reached the endpoint. A status of 200 gives an answer, while refused
 * statuses, failed connections, bad URLs and unusable keys give an error string.
 */
#include "embeddings/http_post.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "embeddings/fake_endpoint.hpp"

namespace {

using tes::http_post_json;
using tes::test::FakeEndpoint;

TEST(HttpPost, SendsTheBodyAndHeadersAndReadsTheAnswer) {
  FakeEndpoint endpoint(200, R"({"ok":1})");
  auto answer = http_post_json(endpoint.url(), R"({"input":"abc"})", "k");
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"ok":1})");
  const auto requests = endpoint.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].head.starts_with("POST /v1/embeddings HTTP/1.1\r\n"));
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer k");
  // With an Expect header a client may wait for an interim answer before it sends the body, so the
  // request has to go without one.
  EXPECT_EQ(requests[0].header("Expect"), std::nullopt);
  EXPECT_EQ(requests[0].body, R"({"input":"abc"})");
}

TEST(HttpPost, AnEmptyKeySendsNoAuthorization) {
  FakeEndpoint endpoint(200, "{}");
  ASSERT_TRUE(http_post_json(endpoint.url(), "{}", "").has_value());
  ASSERT_EQ(endpoint.requests().size(), 1u);
  EXPECT_EQ(endpoint.requests()[0].header("Authorization"), std::nullopt);
}

TEST(HttpPost, ARefusedStatusNamesTheUrlAndStatus) {
  for (int status : {400, 401, 500}) {
    FakeEndpoint endpoint(status, R"({"error":"no"})");
    auto answer = http_post_json(endpoint.url(), "{}", "secret-key");
    ASSERT_FALSE(answer.has_value());
    // The whole text is compared, so neither the answer's body nor the key can slip into it.
    EXPECT_EQ(answer.error(), endpoint.url() + ": status code " + std::to_string(status));
  }
}

TEST(HttpPost, FailuresNameTheirKindAndNeverTheKey) {
  // The port comes from an endpoint that is destroyed at the end of the inner block, so a
  // connection to it is refused.
  int closed_port = 0;
  {
    FakeEndpoint gone(200, "{}");
    closed_port = gone.port();
  }
  struct Case {
    std::string url;
    std::string kind;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:" + std::to_string(closed_port) + "/v1/embeddings", "Connection Failed: "},
      {"file:///etc/passwd", "Bad URL: "},
      {"not a url", "Bad URL: "},
  };
  for (const auto& c : cases) {
    auto answer = http_post_json(c.url, "{}", "secret-key");
    ASSERT_FALSE(answer.has_value()) << c.url;
    EXPECT_TRUE(answer.error().starts_with(c.kind)) << c.url << " -> " << answer.error();
    EXPECT_EQ(answer.error().find("secret-key"), std::string::npos) << answer.error();
  }
}

TEST(HttpPost, AKeyThatWouldSplitTheHeaderIsRefusedUnsent) {
  FakeEndpoint endpoint(200, "{}");
  // Put into the Authorization line as it is, the CR LF would end that line and begin a second
  // header.
  auto answer = http_post_json(endpoint.url(), "{}", "k\r\nX-Injected: 1");
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "Bad Header: invalid header value");
  EXPECT_TRUE(endpoint.requests().empty());
}

}  // namespace
