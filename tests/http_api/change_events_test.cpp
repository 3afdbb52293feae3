// Changes announced on the change bus and followed as server-sent events: the
// classification of requests, the layer that announces 2xx answers only, and the event
// stream over HTTP/1.1 and HTTP/2 against a real server and a real project database.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/config_files.hpp"
#include "dispatch/interface_bodies.hpp"
#include "http_api/api_fixture.hpp"
#include "http_api/change_events.hpp"
#include "http_api/change_publisher.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/local_api_server.hpp"
#include "http_api/node_routes.hpp"
#include "http_api/router.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "support/event_stream_client.hpp"
#include "support/http_client.hpp"
#include "support/node_fixture.hpp"

namespace tes::http_api {
namespace {

using namespace std::chrono_literals;

TEST(ClassifyApiChange, RoutesAndEdgeCases) {
  struct Case {
    const char* method;
    const char* path;
    const char* kind;  // null: no event
    const char* action;
  } cases[] = {
      {"POST", "/api/nodes", "node", "created"},
      {"POST", "/api/nodes/batch", "node", "created"},
      {"POST", "/api/nodes/restore", "node", "created"},
      {"PUT", "/api/nodes", "node", "updated"},
      {"PATCH", "/api/nodes/n1", "node", "updated"},
      {"PATCH", "/api/nodes/batch-positions", "node", "updated"},
      {"DELETE", "/api/nodes/n1", "node", "deleted"},
      {"POST", "/api/nodes/n1/links", "link", "created"},
      {"PATCH", "/api/links/l1", "link", "updated"},
      {"DELETE", "/api/links/l1", "link", "deleted"},
      {"POST", "/api/nodes/n1/media", "media", "created"},
      {"POST", "/api/nodes/n1/media/file", "media", "created"},
      {"POST", "/api/media/m1/file", "media", "created"},
      {"PATCH", "/api/media/m1", "media", "updated"},
      {"DELETE", "/api/media/m1", "media", "deleted"},
      {"POST", "/api/edges", "edge", "created"},
      {"POST", "/api/edges/batch", "edge", "created"},
      {"PUT", "/api/edges", "edge", "updated"},
      {"PATCH", "/api/edges/e1", "edge", "updated"},
      {"DELETE", "/api/edges/e1", "edge", "deleted"},
      {"POST", "/api/regions/restore", "region", "created"},
      {"PATCH", "/api/regions/r1", "region", "updated"},
      {"DELETE", "/api/regions/r1", "region", "deleted"},
      {"POST", "/api/tabs", "tab", "created"},
      {"POST", "/api/tabs/t1/activate", "tab", "activated"},
      {"DELETE", "/api/tabs/t1", "tab", "deleted"},
      {"POST", "/api/import", "graph", "reloaded"},
      {"PUT", "/api/import", "graph", "reloaded"},
      {"PUT", "/api/settings/app", "settings", "updated"},
      {"DELETE", "/api/settings", "settings", "updated"},
      // Ids that only begin like a later segment are still ids.
      {"PATCH", "/api/nodes/linksX", "node", "updated"},
      {"DELETE", "/api/nodes/media-1", "node", "deleted"},
      {"PATCH", "/api/nodes/links", "node", "updated"},
      {"POST", "/api/nodes/n1/linksX", "node", "created"},
      {"POST", "/api/tabs/activate", "tab", "created"},
      {"POST", "/api/tabs/t1/activated", "tab", "created"},
      {"POST", "/api/nodes/n1/links/media", "link", "created"},  // links before media
      // No change.
      {"POST", "/api/search/semantic", nullptr, nullptr},
      {"GET", "/api/nodes", nullptr, nullptr},
      {"HEAD", "/api/nodes/n1", nullptr, nullptr},
      {"OPTIONS", "/api/nodes", nullptr, nullptr},
      {"GET", "/api/events", nullptr, nullptr},
      {"POST", "/api", nullptr, nullptr},
      {"POST", "/", nullptr, nullptr},
      {"POST", "/API/nodes", nullptr, nullptr},
      {"POST", "/Api/nodes", nullptr, nullptr},
      {"POST", "/api/Nodes", nullptr, nullptr},
      {"POST", "/api/", nullptr, nullptr},
      {"POST", "/other/api/nodes", nullptr, nullptr},
      {"post", "/api/nodes", nullptr, nullptr},
  };
  for (auto& c : cases) {
    auto got = classify_api_change(c.method, c.path);
    if (!c.kind) {
      EXPECT_FALSE(got) << c.method << " " << c.path << " gave " << got->kind << "/" << got->action;
    } else {
      EXPECT_EQ(got, change_event(c.kind, c.action)) << c.method << " " << c.path;
    }
  }
}

// Asks a stream for its pieces as the server does, one request at a time.
struct Collected {
  std::vector<std::string> pieces;
  bool ended = false;
};

void collect(std::weak_ptr<net::BodyStream> weak, std::shared_ptr<Collected> into) {
  auto stream = weak.lock();
  if (!stream) return;
  stream->next([weak, into](std::optional<std::string> piece) {
    if (!piece) {
      into->ended = true;
      return;
    }
    into->pieces.push_back(std::move(*piece));
    collect(weak, into);
  });
}

std::string data_of(const char* kind, const std::string& action) {
  return std::string("data: {\"kind\":\"") + kind + "\",\"action\":\"" + action + "\"}\n\n";
}

TEST(ChangeEventStream, LaggingStreamGoesOnWithTheLatestHeldEvents) {
  auto bus = std::make_shared<ChangeBus>();
  auto stream = change_event_stream(*bus);
  EXPECT_EQ(bus->receiver_count(), 1u);
  for (int i = 0; i < 300; ++i) bus->send(change_event("node", "a" + std::to_string(i)));
  auto got = std::make_shared<Collected>();
  collect(stream, got);
  ASSERT_EQ(got->pieces.size(), 256u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(got->pieces[i], data_of("node", "a" + std::to_string(i + 44)));

  // A waiting read is answered by the next send; an event that cannot be written becomes a
  // comment, and the stream goes on.
  got->pieces.clear();
  bus->send(change_event("node", "updated"));
  bus->send(change_event("node", "\xff"));
  bus->send(change_event("edge", "created"));
  EXPECT_EQ(got->pieces, (std::vector<std::string>{data_of("node", "updated"), ": serialize error\n\n",
                                                   data_of("edge", "created")}));

  // The end of the bus ends the stream.
  EXPECT_FALSE(got->ended);
  bus.reset();
  EXPECT_TRUE(got->ended);
}

TEST(ChangeEventStream, CancelReleasesTheReceiver) {
  ChangeBus bus;
  auto stream = change_event_stream(bus);
  bool called = false;
  stream->next([&](std::optional<std::string>) { called = true; });
  stream->cancel();
  EXPECT_EQ(bus.receiver_count(), 0u);
  bus.send(change_event("node", "created"));
  EXPECT_FALSE(called);
}

TEST(ChangeEventStream, SerializedFormIsExact) {
  std::string out;
  ASSERT_TRUE(serialize_change_event_http(change_event("node", "updated"), out));
  EXPECT_EQ(out, R"({"kind":"node","action":"updated"})");
  EXPECT_EQ(out.size(), 34u);
}

// The local API's layers over a router whose DELETE /api/nodes/{id} runs the node-delete
// command, on a real tab database, on both protocols.
struct Protocol {
  test::HttpAnswer (*send)(std::uint16_t, const test::ClientRequest&);
  test::OpenEventStream open;
  friend void PrintTo(const Protocol& p, std::ostream* os) { *os << (p.send == &test::http1 ? "HTTP/1.1" : "HTTP/2"); }
};

constexpr const char* kToken = "s3cret";
const std::string kNodeDeleted = "data: {\"kind\":\"node\",\"action\":\"deleted\"}\n\n";
const std::string kGraphChanged = "data: {\"kind\":\"graph\",\"action\":\"changed\"}\n\n";

class ChangeEventsTest : public test::NodeFixture, public ::testing::WithParamInterface<Protocol> {
 protected:
  void SetUp() override {
    NodeFixture::SetUp();
    ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{true, kToken, 57321}));
    api.app = std::shared_ptr<SharedAppState>(std::shared_ptr<void>(), &state);
    api.change_bus = bus;
  }

  void start(std::chrono::milliseconds keep_alive = kEventKeepAlive,
             net::HttpServerOptions options = {.body_limit = http_readers::kLocalApiBodyLimit}) {
    Router router;
    router.route("GET", "/api/events", api_events(api, keep_alive));
    router.route("DELETE", "/api/nodes/{id}", with_state(api, api_delete_node));
    auto bound = net::HttpServer::bind("127.0.0.1", 0, options);
    ASSERT_TRUE(bound) << bound.error();
    server = std::move(*bound);
    port = server->port();
    server->start(local_api_layers(api, port, to_handler(std::move(router))));
  }

  std::unique_ptr<test::EventStreamClient> open_stream() {
    auto stream = GetParam().open(port, {.method = "GET",
                                         .target = "/api/events",
                                         .headers = {{"Authorization", std::string("Bearer ") + kToken}},
                                         .body = {}});
    EXPECT_EQ(stream->answer().status, 200);
    return stream;
  }

  int request(std::string method, std::string target, bool with_token = true) {
    std::vector<net::Header> headers;
    if (with_token) headers.push_back({"Authorization", std::string("Bearer ") + kToken});
    return GetParam()
        .send(port, {.method = std::move(method), .target = std::move(target), .headers = headers, .body = {}})
        .status;
  }

  std::shared_ptr<ChangeBus> bus = std::make_shared<ChangeBus>();
  ApiState api;
  std::unique_ptr<net::HttpServer> server;
  std::uint16_t port = 0;
};

TEST_P(ChangeEventsTest, AQuietStreamOutlivesTheHeadAndIdleTimeOuts) {
  start(100ms, {.body_limit = http_readers::kLocalApiBodyLimit, .head_timeout = 200ms, .idle_timeout = 300ms});
  auto stream = open_stream();
  auto& body = stream->read_for(1200ms);
  EXPECT_FALSE(stream->ended());
  std::size_t comments = 0;
  for (auto at = body.find(kKeepAliveComment); at != std::string::npos; at = body.find(kKeepAliveComment, at + 1))
    ++comments;
  EXPECT_GE(comments, 5u) << body;
}

TEST_P(ChangeEventsTest, NodeDeletionReachesEveryOpenStream) {
  start();
  insert_node("n1");
  insert_node("n2");
  insert_edge("e1", "n1", "n2");
  auto first = open_stream();
  auto second = open_stream();
  EXPECT_EQ(*first->answer().header("content-type"), "text/event-stream");
  EXPECT_EQ(*first->answer().header("cache-control"), "no-cache");
  EXPECT_EQ(bus->receiver_count(), 2u);

  EXPECT_EQ(request("DELETE", "/api/nodes/n1?x=/links"), 204);
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM edges"), 0);
  EXPECT_EQ(first->read_size(kNodeDeleted.size(), 5s), kNodeDeleted);
  EXPECT_EQ(second->read_size(kNodeDeleted.size(), 5s), kNodeDeleted);

  // Refused by the guard, or answered 404 or 405 by the router: nothing is announced. The
  // next event shows that nothing came in between.
  EXPECT_EQ(request("DELETE", "/api/nodes/n2", false), 401);
  EXPECT_EQ(request("DELETE", "/api/nope"), 404);
  EXPECT_EQ(request("PATCH", "/api/nodes/n2"), 405);
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes"), 1);
  dispatch::publish_change(*bus);
  EXPECT_EQ(first->read_size(2 * kNodeDeleted.size(), 5s), kNodeDeleted + kGraphChanged);
  EXPECT_EQ(second->read_size(2 * kNodeDeleted.size(), 5s), kNodeDeleted + kGraphChanged);
  EXPECT_FALSE(first->ended());
}

TEST_P(ChangeEventsTest, WithoutStreamsChangesStillSucceed) {
  start();
  insert_node("n1");
  EXPECT_EQ(request("DELETE", "/api/nodes/n1"), 204);
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes"), 0);
  // An id that names no node is deleted all the same.
  EXPECT_EQ(request("DELETE", "/api/nodes/n1"), 204);
}

TEST_P(ChangeEventsTest, KeepAliveOnlyWhileQuiet) {
  // The interval is long beside the 30 ms between busy events, so a loaded machine's late
  // wake-up does not pass for a quiet spell.
  start(1000ms);
  auto stream = open_stream();
  // Quiet: a comment each interval, nothing else.
  const auto& quiet = stream->read_for(2500ms);
  EXPECT_GE(quiet.size(), 2 * std::string(kKeepAliveComment).size()) << quiet;
  std::string comments;
  while (comments.size() < quiet.size()) comments += kKeepAliveComment;
  EXPECT_EQ(quiet, comments);

  // An event every 30 ms keeps the comment away.
  std::size_t before = quiet.size();
  std::atomic<bool> stop = false;
  std::thread sender([&] {
    for (int i = 0; i < 40 && !stop; ++i) {
      dispatch::publish_change(*bus);
      std::this_thread::sleep_for(30ms);
    }
  });
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += kGraphChanged;
  auto busy = stream->read_size(before + expected.size(), 10s).substr(before);
  stop = true;
  sender.join();
  EXPECT_EQ(busy, expected);
}

TEST_P(ChangeEventsTest, StalledClientFallsBehindOnTheBus) {
  // A client that stops reading holds back only its own stream: once it is more than 256
  // events behind it loses the oldest, and on reading again gets the latest 256 in order.
  // The events are large, so that they soon outgrow what the sockets hold.
  start();
  auto stream = open_stream();
  const std::string padding(1000, 'x');
  const auto event_text = [&](int i) { return data_of("node", std::to_string(i) + padding); };
  constexpr int kSent = 20000;
  for (int i = 0; i < kSent; ++i) {
    bus->send(change_event("node", std::to_string(i) + padding));
    if (i % 16 == 15) std::this_thread::sleep_for(1ms);  // time enough to keep up with a reader
  }
  const std::string last = event_text(kSent - 1);
  const std::string& body = stream->read_until([&](const std::string& b) { return b.ends_with(last); }, 20s);
  ASSERT_TRUE(body.ends_with(last)) << body.size();
  std::vector<int> got;
  for (std::size_t at = 0; (at = body.find("\"action\":\"", at)) != std::string::npos; ++at)
    got.push_back(std::atoi(body.c_str() + at + 10));
  // What the sockets held, and the 256 latest: far from everything sent.
  EXPECT_LT(got.size(), static_cast<std::size_t>(kSent / 2));
  ASSERT_GE(got.size(), 256u);
  EXPECT_TRUE(std::ranges::is_sorted(got) && std::ranges::adjacent_find(got) == got.end());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(got[got.size() - 256 + i], kSent - 256 + i);
  std::string whole;
  for (int n : got) whole += event_text(n);
  EXPECT_TRUE(body == whole);
}

TEST_P(ChangeEventsTest, DisconnectReleasesTheReceiver) {
  start();
  auto stream = open_stream();
  EXPECT_EQ(bus->receiver_count(), 1u);
  stream.reset();
  for (int i = 0; i < 500 && bus->receiver_count() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(bus->receiver_count(), 0u);
}

TEST_P(ChangeEventsTest, StreamEndsWhenTheBusIsGone) {
  // The events route alone: the layers hold a sender, the route does not.
  Router router;
  router.route("GET", "/api/events", api_events(api));
  auto bound = net::HttpServer::bind("127.0.0.1", 0);
  ASSERT_TRUE(bound);
  server = std::move(*bound);
  port = server->port();
  server->start(to_handler(std::move(router)));
  auto stream = open_stream();
  api.change_bus.reset();
  bus.reset();
  stream->read_for(5s);
  EXPECT_TRUE(stream->ended());
  EXPECT_EQ(stream->body(), "");
}

TEST_P(ChangeEventsTest, LocalApiServesTheStream) {
  // The real local API: publish_change from the command side reaches its streams; a stream
  // opened after an event does not get that event.
  auto started = start_local_api(api, 0);
  ASSERT_TRUE(started) << started.error();
  server = std::move(*started);
  port = server->port();
  auto early = open_stream();
  dispatch::publish_change(*bus);
  EXPECT_EQ(early->read_size(kGraphChanged.size(), 5s), kGraphChanged);
  auto late = open_stream();
  bus->send(change_event("tab", "activated"));
  const std::string activated = "data: {\"kind\":\"tab\",\"action\":\"activated\"}\n\n";
  EXPECT_EQ(late->read_size(activated.size(), 5s), activated);
  EXPECT_EQ(early->read_size(kGraphChanged.size() + activated.size(), 5s), kGraphChanged + activated);
  // Without the token the stream is refused like any other route.
  EXPECT_EQ(GetParam().send(port, {.method = "GET", .target = "/api/events", .headers = {}, .body = {}}).status, 401);
}

// The routes of the local API announce their changes: an import is graph/reloaded, a failed
// one nothing.
class ChangeEventsOverRoutes : public test::ApiServerTest {
 protected:
  std::unique_ptr<test::EventStreamClient> open_stream() {
    auto open = GetParam() == &test::http1 ? &test::open_event_stream_http1 : &test::open_event_stream_http2;
    auto stream = open(server->port(), {.method = "GET", .target = "/api/events", .headers = {}, .body = {}});
    EXPECT_EQ(stream->answer().status, 200);
    return stream;
  }
};

TEST_P(ChangeEventsOverRoutes, ImportIsAnnouncedAsReloaded) {
  auto stream = open_stream();
  auto graph = get("/api/graph");
  ASSERT_EQ(graph.status, 200);
  EXPECT_EQ(post_json("/api/import", graph.body).status, 204);
  const std::string reloaded = "data: {\"kind\":\"graph\",\"action\":\"reloaded\"}\n\n";
  EXPECT_EQ(stream->read_size(reloaded.size(), 5s), reloaded);
  std::string old_version = graph.body;
  auto at = old_version.find("\"version\":10");
  ASSERT_NE(at, std::string::npos);
  old_version.replace(at, 12, "\"version\":2");
  auto old = post_json("/api/import", old_version);
  EXPECT_EQ(old.status, 500) << old.body;
  dispatch::publish_change(*bus);
  EXPECT_EQ(stream->read_size(reloaded.size() + kGraphChanged.size(), 5s), reloaded + kGraphChanged);
}

TES_INSTANTIATE_OVER_PROTOCOLS(ChangeEventsOverRoutes);

INSTANTIATE_TEST_SUITE_P(Protocols, ChangeEventsTest,
                         ::testing::Values(Protocol{&test::http1, &test::open_event_stream_http1},
                                           Protocol{&test::http2, &test::open_event_stream_http2}),
                         [](const auto& info) { return info.index == 0 ? "Http1" : "Http2"; });

}  // namespace
}  // namespace tes::http_api
