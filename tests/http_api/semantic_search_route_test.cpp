// POST /api/search/semantic against a real server, a real tab database and a fake embeddings
// endpoint on loopback: the switch, the cache of node vectors, the texts sent, the endpoint's
// failures, scores and order, limits, and a call that holds no lock and announces nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <ios>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/tabs.hpp"
#include "db/sqlite.hpp"
#include "embeddings/embed_config.hpp"
#include "embeddings/embeddings.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_fixture.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"
#include "support/event_stream_client.hpp"
#include "support/fake_embeddings.hpp"
#include "support/http_client.hpp"
#include "support/temp_dir.hpp"
#include "util/result.hpp"

namespace tes::http_api {
namespace {

using namespace std::chrono_literals;

// Each test writes an embeddings configuration and nodes into a fresh fixture, posts a search, and
// then compares three things: the answer, the requests the fake endpoint recorded, and the rows
// left in node_embeddings. The configuration is a file that is rewritten between searches, so a
// test can change the model, key or address while the server runs. Rows stored by one search
// decide what the next one sends, so the order of searches within a test matters. The last test
// uses the fake endpoint alone, without the server.
const std::string kOffBody =
    R"({"error":"Semantic search is off. In embed_config.json set \"enabled\": true (it defaults to a local Ollama at :11434)."})";

using Texts = std::vector<std::string>;

// A row of node_embeddings with the length of its vector blob in place of the blob. The defaulted
// comparison lets whole tables be compared at once; a vector of dim 2 takes 8 bytes, four for each
// float.
struct StoredRow {
  std::string node_id, model, src_hash;
  std::int64_t dim = 0, bytes = 0;
  friend bool operator==(const StoredRow&, const StoredRow&) = default;
};

class SemanticSearch : public test::ApiServerTest {
 protected:
  void SetUp() override {
    // The base comes first, since configure writes into the directory it prepares. The endpoint is
    // a member and exists before SetUp, so its address is already known.
    ApiServerTest::SetUp();
    configure({.enabled = true, .url = endpoint.url(), .model = "m", .api_key = ""});
  }

  void configure(const EmbedConfig& config) {
    // Replaces the whole file. The stream is a temporary that closes at the end of this statement,
    // so the next search finds the text complete.
    std::ofstream(dir / kEmbedConfigFileName, std::ios::trunc) << embed_config_file_text(config);
  }
  // An absent description is stored as NULL, which the answers show as a null summary, unlike an
  // empty string.
  void add_node(const std::string& id, const std::string& title, std::optional<std::string> description) {
    ASSERT_TRUE(active().execute(
        "INSERT INTO nodes (id, title, description, date_added) VALUES (?1, ?2, ?3, '2025-01-01T00:00:00Z')", id, title,
        description));
  }
  test::HttpAnswer search(std::string body) { return post_json("/api/search/semantic", std::move(body)); }

  std::vector<StoredRow> stored() {
    // Ordered by node id, so that tests may pick a row by its place: with nodes a and b, the row
    // at 1 is b's.
    return active()
        .query_rows("SELECT node_id, model, src_hash, dim, length(vec) FROM node_embeddings ORDER BY node_id",
                    [](const db::Statement& r) -> Result<StoredRow> {
                      // A column that cannot be read makes the row function return the error
                      // instead of a half-filled row.
                      StoredRow row;
                      row.node_id = TRY(r.get<std::string>(0));
                      row.model = TRY(r.get<std::string>(1));
                      row.src_hash = TRY(r.get<std::string>(2));
                      row.dim = TRY(r.get<std::int64_t>(3));
                      row.bytes = TRY(r.get<std::int64_t>(4));
                      return row;
                    })
        .value();
  }
  std::vector<std::string> stored_ids() {
    std::vector<std::string> ids;
    for (auto& row : stored()) ids.push_back(row.node_id);
    return ids;
  }
  // The ids of the hits in answer order.
  static std::vector<std::string> hit_ids(const std::string& body) {
    std::vector<std::string> ids;
    // Each match is the six characters "id":" with their quotes, and the id runs from there to the
    // next quote. In [{"id":"n5" the match is at 2 and the id starts at 8. This is enough for the
    // plain ids used here; an id with an escaped quote would be cut short.
    for (auto at = body.find("\"id\":\""); at != std::string::npos; at = body.find("\"id\":\"", at + 1)) {
      const auto start = at + 6;
      ids.push_back(body.substr(start, body.find('"', start) - start));
    }
    return ids;
  }

  test::FakeEmbeddings endpoint;
};

TEST_P(SemanticSearch, SwitchedOffAnswers503AndAsksNothing) {
  // With no file at all, the search answers as switched off and leaves a default file behind,
  // readable and writable by its owner alone.
  std::filesystem::remove(dir / kEmbedConfigFileName);
  auto a = search(R"({"query":"x"})");
  EXPECT_EQ(a.status, 503);
  EXPECT_EQ(a.body, kOffBody);
  EXPECT_EQ(*a.header("content-type"), "application/json");
  EXPECT_EQ(test::read_file(dir / kEmbedConfigFileName), embed_config_file_text(default_embed_config()));
  EXPECT_EQ(std::filesystem::status(dir / kEmbedConfigFileName).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Now the file exists and says off, with a working address and a node that has no vector yet, so
  // a request sent by mistake would show up in the endpoint's list.
  configure({.enabled = false, .url = endpoint.url(), .model = "m", .api_key = ""});
  add_node("a", "A", "x");
  a = search(R"({"query":"x","limit":3})");
  EXPECT_EQ(a.status, 503);
  EXPECT_EQ(a.body, kOffBody);
  EXPECT_TRUE(endpoint.requests().empty());
  EXPECT_TRUE(stored().empty());
}

TEST_P(SemanticSearch, EmbedsOnlyWhatChangedAndKeepsOneRowPerNode) {
  add_node("a", "Alpha", "first");
  add_node("b", "Beta", "");
  add_node("c", "Gamma", std::nullopt);
  EXPECT_EQ(search(R"({"query":"q"})").status, 200);
  // One request carries everything, the query first and then each node as title, newline,
  // description. The newline stays when the description is empty or NULL.
  EXPECT_EQ(endpoint.inputs(), (std::vector<Texts>{{"q", "Alpha\nfirst", "Beta\n", "Gamma\n"}}));
  // The expected table for a model and a title of b. The hash covers model, title and description,
  // so a change to one of them makes a row out of date.
  const auto rows_for = [&](const std::string& model, const std::string& beta) {
    return std::vector<StoredRow>{
        {"a", model, embedding_content_hash(model, "Alpha", "first"), 2, 8},
        {"b", model, embedding_content_hash(model, beta, ""), 2, 8},
        {"c", model, embedding_content_hash(model, "Gamma", ""), 2, 8},
    };
  };
  EXPECT_EQ(stored(), rows_for("m", "Beta"));

  // Nothing changed: the query alone, sent even when it is empty.
  EXPECT_EQ(search(R"({"query":""})").status, 200);
  // The last request holds one text, which shows that the three stored rows were reused.
  EXPECT_EQ(endpoint.inputs().back(), Texts{""});

  // Only b's hash no longer fits, so b alone joins the query in the next request.
  ASSERT_TRUE(active().execute("UPDATE nodes SET title = 'Beta 2' WHERE id = 'b'"));
  EXPECT_EQ(search(R"({"query":"q"})").status, 200);
  const auto seen = endpoint.requests().back();
  EXPECT_EQ(seen.body, R"({"input":["q","Beta 2\n"],"model":"m"})");
  EXPECT_EQ(seen.content_type, "application/json");
  // The configured key is empty, so no Authorization header is sent at all, rather than one with
  // an empty token.
  EXPECT_EQ(seen.authorization, std::nullopt);
  EXPECT_EQ(stored(), rows_for("m", "Beta 2"));

  // Another model makes all three rows out of date. They are replaced, not added to: the table
  // still has one row for each node.
  configure({.enabled = true, .url = endpoint.url(), .model = "m2", .api_key = ""});
  EXPECT_EQ(search(R"({"query":"q"})").status, 200);
  EXPECT_EQ(endpoint.inputs().back(), (Texts{"q", "Alpha\nfirst", "Beta 2\n", "Gamma\n"}));
  EXPECT_EQ(stored(), rows_for("m2", "Beta 2"));
  EXPECT_EQ(endpoint.requests().size(), 4u);
}

TEST_P(SemanticSearch, EndpointFailuresAnswer502AndStoreNothing) {
  const std::string key = "k-secret-1";
  configure({.enabled = true, .url = endpoint.url(), .model = "m", .api_key = key});
  const std::string prefix = "embeddings request to " + endpoint.url() + " failed: ";
  struct Case {
    net::HttpResponse answer;
    std::string error;
  };
  // Each answer of the endpoint with the error it must lead to. The parse failure takes its ending
  // from read_embed_response, so the parser's own wording is not repeated here.
  const std::vector<Case> cases = {
      {test::FakeEmbeddings::text(500, R"({"error":"boom"})"), prefix + endpoint.url() + ": status code 500"},
      {test::FakeEmbeddings::text(200, "not json"),
       "could not parse embeddings response: Failed to read JSON: " + read_embed_response("not json").error()},
      {test::FakeEmbeddings::text(200, R"({"data":[]})"), "embeddings provider returned no data"},
  };
  // The first round has no nodes and still reaches the endpoint, because the query itself needs a
  // vector. Two rounds of three cases make the six requests counted below.
  for (bool with_nodes : {false, true}) {
    if (with_nodes) add_node("a", "A", "x");
    for (const auto& c : cases) {
      endpoint.answer_with([&](const Texts&) { return c.answer; });
      auto a = search(R"({"query":"q"})");
      EXPECT_EQ(a.status, 502) << c.error;
      EXPECT_EQ(a.body, records::to_text(ErrorBody{c.error}));
      // The key goes out with the request, as the Authorization check below shows, but must not
      // come back in an error text.
      EXPECT_EQ(a.body.find(key), std::string::npos);
    }
  }
  EXPECT_TRUE(stored().empty());
  ASSERT_EQ(endpoint.requests().size(), 6u);
  for (const auto& seen : endpoint.requests()) EXPECT_EQ(seen.authorization, "Bearer " + key);

  // A second fake is started just for its address and destroyed at the end of the block, so that
  // the connection to it fails.
  std::string closed_url;
  {
    test::FakeEmbeddings gone;
    closed_url = gone.url();
  }
  configure({.enabled = true, .url = closed_url, .model = "m", .api_key = key});
  auto a = search(R"({"query":"q"})");
  EXPECT_EQ(a.status, 502);
  EXPECT_TRUE(a.body.starts_with(R"({"error":"embeddings request to )" + closed_url + " failed: Connection Failed: "))
      << a.body;
  EXPECT_EQ(a.body.find(key), std::string::npos);
  EXPECT_TRUE(stored().empty());
}

TEST_P(SemanticSearch, ScoresInFloatsAndRanksNaNLast) {
  // Keyed by the exact text sent. The lookup throws for an unknown text, and n6's "Six\nd6" is
  // absent on purpose, since its stored row should spare it from being sent.
  const std::map<std::string, std::vector<float>> vectors = {
      {"q", {1, 0}},        {"One\nd1", {1, 1}},  {"Two\n", {0, 0}}, {"Three\nd3", {1, 0, 0}},
      {"Four\nd4", {1, 1}}, {"Five\nd5", {2, 0}}, {"Empty\nd7", {}},
  };
  endpoint.vectors_from([&](const std::string& text) { return vectors.at(text); });
  add_node("n1", "One", "d1");
  add_node("n2", "Two", std::nullopt);
  add_node("n3", "Three", "d3");
  add_node("n4", "Four", "d4");
  add_node("n5", "Five", "d5");
  // A stored vector that holds a NaN, current for its texts.
  add_node("n6", "Six", "d6");
  // The row carries the right hash for n6, so the search uses its NaN vector as it is instead of
  // fetching a new one.
  const auto nan_blob = encode_embedding_blob(std::vector<float>{std::numeric_limits<float>::quiet_NaN(), 0});
  ASSERT_TRUE(active().execute("INSERT INTO node_embeddings VALUES ('n6', 'm', ?1, 2, ?2)",
                               embedding_content_hash("m", "Six", "d6"), db::Blob{nan_blob}));
  add_node("n7", "Empty", "d7");

  auto a = search(R"({"query":"q"})");
  EXPECT_EQ(a.status, 200);
  // Against the query (1, 0), the vector (2, 0) scores 2 / (1 * 2) = 1 and (1, 1) scores 1 /
  // sqrt(2), which is 0.70710677 as a float. The zero vector, the one of three elements and the
  // empty one all score 0. Equal scores keep the order of the nodes, so n1 comes before n4, and
  // NaN goes last as null.
  EXPECT_EQ(a.body, R"([{"id":"n5","title":"Five","summary":"d5","score":1.0},)"
                    R"({"id":"n1","title":"One","summary":"d1","score":0.70710677},)"
                    R"({"id":"n4","title":"Four","summary":"d4","score":0.70710677},)"
                    R"({"id":"n2","title":"Two","summary":null,"score":0.0},)"
                    R"({"id":"n3","title":"Three","summary":"d3","score":0.0},)"
                    R"({"id":"n7","title":"Empty","summary":"d7","score":0.0},)"
                    R"({"id":"n6","title":"Six","summary":"d6","score":null}])");
  EXPECT_EQ(endpoint.inputs().back().size(), 7u);  // n6 was current
  // An empty vector is stored as an empty blob.
  EXPECT_EQ(stored().back(), (StoredRow{"n7", "m", embedding_content_hash("m", "Empty", "d7"), 0, 0}));
}

TEST_P(SemanticSearch, FewerVectorsThanTextsLeaveTheRestAsTheyWere) {
  add_node("a", "A", "x");
  add_node("b", "B", "x");
  EXPECT_EQ(search(R"({"query":"q"})").status, 200);
  ASSERT_TRUE(active().execute("UPDATE nodes SET title = 'B2' WHERE id = 'b'"));
  add_node("c", "C", "x");
  // Kept from before the shortened answer. Its hash still belongs to the title "B", so b counts as
  // out of date in both searches that follow.
  const auto old_b = stored()[1];

  // The query's vector alone: b keeps its old vector and row, c has none and is no hit.
  endpoint.answer_with([](const Texts&) { return test::FakeEmbeddings::vectors({{1, 3}}); });
  auto a = search(R"({"query":"q"})");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(endpoint.inputs().back(), (Texts{"q", "B2\nx", "C\nx"}));
  EXPECT_EQ(hit_ids(a.body), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(stored()[1], old_b);
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"a", "b"}));

  // Two vectors now, for the query and b. They are equal, so b scores 1 and moves ahead of a; c is
  // again left without a vector and a row.
  endpoint.answer_with([](const Texts&) { return test::FakeEmbeddings::vectors({{1, 4}, {1, 4}}); });
  a = search(R"({"query":"q"})");
  EXPECT_EQ(hit_ids(a.body), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(stored()[1].src_hash, embedding_content_hash("m", "B2", "x"));
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"a", "b"}));
}

TEST_P(SemanticSearch, LimitsAreHeldTo1Through200) {
  auto& conn = active();
  // One node more than the highest limit, so that 200 hits really are a cut and not simply all
  // there are.
  for (int i = 0; i < 201; ++i)
    ASSERT_TRUE(conn.execute("INSERT INTO nodes (id, title, date_added) VALUES (?1, ?1, '2025-01-01T00:00:00Z')",
                             "n" + std::to_string(i)));
  // No limit means 10, 0 is raised to 1 and 1000 lowered to 200. The last body is an array, whose
  // elements are taken in order as query and limit.
  struct Case {
    const char* body;
    std::size_t hits;
  } cases[] = {{R"({"query":"q"})", 10},
               {R"({"query":"q","limit":0})", 1},
               {R"({"query":"q","limit":1000})", 200},
               {R"(["q",7])", 7}};
  for (const auto& c : cases) {
    auto a = search(c.body);
    EXPECT_EQ(a.status, 200) << c.body;
    EXPECT_EQ(hit_ids(a.body).size(), c.hits) << c.body;
  }
  // The limit cuts the hits, not the work: the first request holds the query and all 201 nodes,
  // and all of them get a row.
  EXPECT_EQ(endpoint.inputs()[0].size(), 202u);
  EXPECT_EQ(stored().size(), 201u);
}

TEST_P(SemanticSearch, TheCallHoldsNoLockAndAnnouncesNothing) {
  // The event stream is opened over the same protocol as the test's requests, and before the
  // search, so that anything the search announced would arrive on it first.
  auto stream = (GetParam() == &test::http1 ? test::open_event_stream_http1 : test::open_event_stream_http2)(
      server->port(), {.method = "GET", .target = "/api/events", .headers = {}, .body = {}});
  ASSERT_EQ(stream->answer().status, 200);
  add_node("a", "A", "x");
  add_node("b", "B", "x");
  add_node("c", "C", "x");
  // While the search waits for the endpoint, someone else takes the lock and deletes b.
  endpoint.answer_with([this](const Texts& input) {
    // If the route kept the lock while waiting for this answer, the two would wait for each other
    // and the test would hang. The guard goes away on return, before the route has its answer.
    auto guard = app->lock();
    (void)active_connection(*guard).value()->execute("DELETE FROM nodes WHERE id = 'b'");
    std::vector<std::vector<float>> out(input.size(), std::vector<float>{1, 2});
    return test::FakeEmbeddings::vectors(out);
  });
  auto a = search(R"({"query":"q"})");
  EXPECT_EQ(a.status, 200);
  // The hits come from the nodes as read before the call, so b is still among them.
  EXPECT_EQ(hit_ids(a.body), (std::vector<std::string>{"a", "b", "c"}));
  // The row of the deleted b cannot be stored, and c after it gets none either, while a's row
  // stays. The search answers 200 all the same.
  EXPECT_EQ(stored_ids(), std::vector<std::string>{"a"});
  EXPECT_TRUE(events.sent.empty());

  const std::string document =
      R"({"version":10,"exportedAt":"2025-01-01T00:00:00Z","settings":{"presetName":"Blank","paramDefs":[],)"
      R"("edgeParamDefs":[]},"nodes":[],"edges":[],"regions":[]})";
  // An import does announce itself, so it serves as a marker. If its event is the first on the
  // stream, the search before it sent none, and there is no need to wait for silence.
  EXPECT_EQ(post_json("/api/import", document).status, 204);
  // An empty line ends an event, so reading stops after the first whole one, or after five
  // seconds.
  const auto& body = stream->read_until([](const std::string& b) { return b.find("\n\n") != std::string::npos; }, 5s);
  EXPECT_TRUE(body.starts_with("data: {\"kind\":\"graph\",\"action\":\"reloaded\"}\n\n")) << body;
}

TEST_P(SemanticSearch, LockAndTabFailuresAnswer500) {
  app->poison();
  auto a = search(R"({"query":"q"})");
  // Cleared before the checks, because the second half takes the lock itself.
  app->clear_poison();
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.body, R"({"error":"poisoned lock: another task failed inside"})");

  app->lock()->active_tab_id.clear();
  a = search(R"({"query":"q"})");
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.body, R"({"error":"No active tab"})");
  // Both failures are found before the endpoint is asked, so no request is spent on a search that
  // cannot finish.
  EXPECT_TRUE(endpoint.requests().empty());
}

TES_INSTANTIATE_OVER_PROTOCOLS(SemanticSearch);

// The fake endpoint itself: letting go of it while it answers waits for that answer, whose
// function (and what the test's function refers to) would otherwise still run once it is gone.
TEST(FakeEmbeddingsEndpoint, LettingGoWaitsForTheAnswerUnderWay) {
  // Held by pointer so that it can be destroyed in the middle of the test.
  auto endpoint = std::make_unique<test::FakeEmbeddings>();
  std::promise<void> inside;
  std::atomic<bool> answered{false};
  endpoint->answer_with([&](const Texts&) {
    inside.set_value();
    // Keeps the answer running long enough for the reset below to begin meanwhile. A destructor
    // that did not wait would leave the flag false when it is checked.
    std::this_thread::sleep_for(200ms);
    answered = true;
    return test::FakeEmbeddings::vectors({{1, 2}});
  });
  // The port is copied into the thread, which therefore does not touch the pointer while it is
  // being reset.
  std::thread client([port = endpoint->port()] {
    (void)test::http1(port, {.method = "POST",
                             .target = "/v1/embeddings",
                             .headers = {{"Content-Type", "application/json"}},
                             .body = R"({"input":["a"]})"});
  });
  // Without this wait the endpoint might be gone before the request arrived, and nothing would be
  // under way to wait for.
  inside.get_future().wait();
  endpoint.reset();
  EXPECT_TRUE(answered);
  // A thread that is still joinable when destroyed ends the program.
  client.join();
}

}  // namespace
}  // namespace tes::http_api
