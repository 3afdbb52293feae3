/*
 * Checks the embeddings client from request to decoded vectors, plus the content hash and the blob
 * format. The network tests start a local FakeEndpoint with a canned status and body, call
 * fetch_embedding or fetch_embeddings with its URL, and then look at the result and at the
 * requests the endpoint recorded. Failures come back as error texts, which are compared in full
 * where they do not depend on the system.
 */
#include "embeddings/embeddings.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "embeddings/embed_config.hpp"
#include "embeddings/fake_endpoint.hpp"

namespace {

using tes::EmbedConfig;
using tes::fetch_embedding;
using tes::test::FakeEndpoint;

EmbedConfig config_for(const std::string& url, std::string key = "k") {
  return EmbedConfig{.enabled = true, .url = url, .model = "m", .api_key = std::move(key)};
}

// Keeps only the numbers of each datum, in the order of the answer, so that results compare with
// plain nested lists.
std::vector<std::vector<float>> vectors(const std::vector<tes::EmbedDatum>& data) {
  std::vector<std::vector<float>> out;
  for (const auto& datum : data) out.push_back(datum.embedding);
  return out;
}

TEST(FetchEmbedding, PostsTheTextAndModelAndDecodesTheVectors) {
  // The fields "object", "index" and the outer "model" are not needed: the second datum has no
  // index and still decodes.
  FakeEndpoint endpoint(200, R"({"object":"list","data":[{"index":0,"embedding":[0.5,-1,2e-1]},)"
                             R"({"embedding":[3]}],"model":"m"})");
  auto data = fetch_embedding(config_for(endpoint.url()), "abc");
  ASSERT_TRUE(data.has_value()) << data.error();
  // The comparison is exact, so 2e-1 has to be rounded to the same float as the literal 0.2f.
  EXPECT_EQ(vectors(*data), (std::vector<std::vector<float>>{{0.5f, -1.0f, 0.2f}, {3.0f}}));

  const auto requests = endpoint.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].head.starts_with("POST /v1/embeddings HTTP/1.1\r\n"));
  EXPECT_EQ(requests[0].body, R"({"input":"abc","model":"m"})");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer k");
}

TEST(FetchEmbedding, TheBodyEscapesTheTexts) {
  EXPECT_EQ(tes::embed_request_body("say \"hi\"\n\u00e9", "m\\1"),
            "{\"input\":\"say \\\"hi\\\"\\n\u00e9\",\"model\":\"m\\\\1\"}");
}

TEST(FetchEmbedding, AnEmptyTextAsksNothing) {
  // The endpoint would answer with one vector, so an empty result together with no recorded
  // request shows that the call ended before any connection.
  FakeEndpoint endpoint(200, R"({"data":[{"embedding":[1]}]})");
  auto data = fetch_embedding(config_for(endpoint.url()), "");
  ASSERT_TRUE(data.has_value());
  EXPECT_TRUE(data->empty());
  EXPECT_TRUE(endpoint.requests().empty());
}

TEST(FetchEmbedding, AnEmptyKeySendsNoAuthorization) {
  FakeEndpoint endpoint(200, R"({"data":[]})");
  auto data = fetch_embedding(config_for(endpoint.url(), ""), "abc");
  ASSERT_TRUE(data.has_value()) << data.error();
  EXPECT_TRUE(data->empty());
  ASSERT_EQ(endpoint.requests().size(), 1u);
  // The header must be absent altogether, not present with an empty bearer value.
  EXPECT_EQ(endpoint.requests()[0].header("Authorization"), std::nullopt);
}

TEST(FetchEmbedding, ReadsEitherFormOfTheAnswer) {
  struct Case {
    std::string body;
    std::vector<std::vector<float>> expected;
  };
  // The response, each datum or both may be given as arrays with their fields by position instead
  // of objects. Blanks after the answer are accepted, and 1e-50, too small for a float, becomes 0
  // instead of an error.
  const std::vector<Case> cases = {
      {R"([[[[1,2]]]])", {{1.0f, 2.0f}}},  // response, list, datum, vector
      {R"({"data":[[[4]]]})", {{4.0f}}},
      {R"({"data":[{"embedding":[]}]}  )", {{}}},
      {R"({"data":[{"embedding":[0.1,1e-50]}]})", {{0.1f, 0.0f}}},
  };
  for (const auto& c : cases) {
    FakeEndpoint endpoint(200, c.body);
    auto data = fetch_embedding(config_for(endpoint.url()), "abc");
    ASSERT_TRUE(data.has_value()) << c.body << ": " << data.error();
    EXPECT_EQ(vectors(*data), c.expected) << c.body;
  }
}

TEST(FetchEmbedding, AnAnswerThatIsNoResponseGivesTheParseError) {
  const std::string prefix = "could not parse embeddings response: Failed to read JSON: ";
  struct Case {
    std::string body;
    std::string reader_error;
  };
  // Columns count from 1 and point at the last character read: the first body is 13 characters
  // long and the missing field is noticed at its closing brace. An empty body reports column 0.
  const std::vector<Case> cases = {
      {R"({"model":"m"})", "missing field `data` at line 1 column 13"},
      {R"({"data":[{"embedding":["x"]}]})", "invalid type: string \"x\", expected f32 at line 1 column 26"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"data":[]} x)", "trailing characters at line 1 column 13"},
  };
  for (const auto& c : cases) {
    FakeEndpoint endpoint(200, c.body);
    auto data = fetch_embedding(config_for(endpoint.url()), "abc");
    ASSERT_FALSE(data.has_value()) << c.body;
    EXPECT_EQ(data.error(), prefix + c.reader_error) << c.body;
  }
}

TEST(FetchEmbedding, FailedExchangesNameTheUrlAndNeverTheKey) {
  const std::string key = "sk-very-secret";
  {
    FakeEndpoint endpoint(503, R"({"error":"busy"})");
    auto data = fetch_embedding(config_for(endpoint.url(), key), "abc");
    ASSERT_FALSE(data.has_value());
    // The URL appears twice, once from the outer message and once from the failed exchange inside
    // it. The answer's body is not quoted.
    EXPECT_EQ(data.error(),
              "embeddings request to " + endpoint.url() + " failed: " + endpoint.url() + ": status code 503");
  }
  std::string closed_url;
  {
    // Leaving this block destroys the endpoint and closes its listener, so the saved URL points at
    // a port where nothing listens any more.
    FakeEndpoint gone(200, "{}");
    closed_url = gone.url();
  }
  auto data = fetch_embedding(config_for(closed_url, key), "abc");
  ASSERT_FALSE(data.has_value());
  // Only the start is compared, because the reason for a failed connection comes from the system
  // and may vary.
  EXPECT_TRUE(data.error().starts_with("embeddings request to " + closed_url + " failed: Connection Failed: "))
      << data.error();
  EXPECT_EQ(data.error().find(key), std::string::npos);
}

TEST(FetchEmbeddings, SendsEveryTextInOneRequestEvenEmptyOnes) {
  FakeEndpoint endpoint(200, R"({"data":[{"embedding":[1]},{"embedding":[2,3]}]})");
  // Unlike the single-text call, an empty text is sent here, which keeps the answer's vectors in
  // step with the list of texts.
  const std::vector<std::string> texts = {"", "a\n\"b\""};
  auto data = tes::fetch_embeddings(config_for(endpoint.url()), texts);
  ASSERT_TRUE(data.has_value()) << data.error();
  EXPECT_EQ(vectors(*data), (std::vector<std::vector<float>>{{1.0f}, {2.0f, 3.0f}}));
  ASSERT_EQ(endpoint.requests().size(), 1u);
  EXPECT_EQ(endpoint.requests()[0].body, R"({"input":["","a\n\"b\""],"model":"m"})");
  EXPECT_EQ(endpoint.requests()[0].header("Authorization"), "Bearer k");
}

TEST(FetchEmbeddings, AnEndpointThatNeverAnswersTimesOut) {
  // A listener that takes connections into its backlog and never reads or answers.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0 from the zeroed struct, so bind lets the system choose a free one, and
  // getsockname below reads it back for the URL.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/v1/embeddings";

  // The system completes the connection through the backlog, so connecting succeeds and it is the
  // wait for an answer that runs out. That is why the error says "Timed Out" and not "Connection
  // Failed".
  auto data = tes::fetch_embeddings(config_for(url), std::vector<std::string>{"q"},
                                    {std::chrono::milliseconds(2000), std::chrono::milliseconds(300)});
  ::close(listener);
  ASSERT_FALSE(data.has_value());
  EXPECT_TRUE(data.error().starts_with("embeddings request to " + url + " failed: Timed Out: ")) << data.error();
}

TEST(EmbeddingContentHash, MatchesIndependentSipHash13Values) {
  // Reference values from a separate SipHash-1-3 implementation (keys zero) over
  // a 0xFF b 0xFF c 0xFF.
  struct Case {
    std::string a, b, c, expected;
  };
  // The separator after each part is what tells the second and third cases apart: joined without
  // it, both would hash the same bytes "mt". The hash is printed as plain hexadecimal, so the last
  // case has 14 digits where the others have 16.
  const std::vector<Case> cases = {
      {"", "", "", "23521e9c0660c1a2"},
      {"m", "t", "", "1d9cee3fbd047f3e"},
      {"m", "", "t", "5e4e07956c8e0116"},  // differs from the one above
      {"nomic-embed-text", "Rising rates", "Central banks raise rates.\nMarkets fall.", "44e195560eebdfee"},
      {"model", "caf\u00e9", "\U0001F600", "49a3729148470831"},
      {"m", "t263", "", "fc4881797b5d23"},  // no leading zeros
  };
  for (const auto& c : cases) EXPECT_EQ(tes::embedding_content_hash(c.a, c.b, c.c), c.expected) << c.a << "|" << c.b;
}

TEST(DecodeEmbeddingBlob, ReadsLittleEndianFloatsAndDropsATail) {
  // Each float takes four bytes, lowest first. These ten bytes give two floats and a tail of two
  // that is ignored, so encoding the floats again yields only the first eight. Three bytes alone
  // give an empty list.
  const std::vector<std::uint8_t> bytes = {0x00, 0x00, 0x80, 0x3F,  // 1.0
                                           0x00, 0x00, 0x20, 0xC0,  // -2.5
                                           0xAA, 0xBB};             // left over
  EXPECT_EQ(tes::decode_embedding_blob(bytes), (std::vector<float>{1.0f, -2.5f}));
  EXPECT_EQ(tes::encode_embedding_blob(std::vector<float>{1.0f, -2.5f}),
            std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 2));
  EXPECT_TRUE(tes::decode_embedding_blob({}).empty());
  EXPECT_TRUE(tes::decode_embedding_blob(std::vector<std::uint8_t>{1, 2, 3}).empty());
}

}  // namespace
