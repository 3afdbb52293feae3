// Requests that clients leave unfinished: bodies that stall or trickle past their deadline,
// HTTP/2 streams and heads that never end, connections shed for new ones when every place is
// taken, and what one HTTP/2 connection may hold of unfinished bodies.
#include <gtest/gtest.h>

#include <nghttp2/nghttp2.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "support/h2_holder.hpp"
#include "support/http_client.hpp"

namespace tes {
namespace {

using namespace std::chrono_literals;
using test::Socket;

// A head announcing `length` body bytes, and `sent` of them.
std::string head_with_body(std::size_t length, std::size_t sent, std::string_view extra = "") {
  return "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(length) + "\r\n" + std::string(extra) +
         "\r\n" + std::string(sent, 'x');
}

class UnfinishedRequests : public ::testing::Test {
 protected:
  void start(net::HttpServerOptions options) {
    auto bound = net::HttpServer::bind("127.0.0.1", 0, options);
    ASSERT_TRUE(bound) << bound.error();
    server = std::move(*bound);
    server->start([this](net::HttpRequest req, net::Reply reply) {
      ++handled;
      {
        std::lock_guard lock(held_mutex);
        if (!req.body_too_large) bodies[req.target] = req.body.size();
      }
      if (req.path() == "/hold") {
        std::lock_guard lock(held_mutex);
        held.push_back(std::move(reply));
        return;
      }
      net::HttpResponse res;
      res.body = req.target + " body=" + std::to_string(req.body.size());
      reply(std::move(res));
    });
    port = server->port();
  }
  void TearDown() override {
    std::lock_guard lock(held_mutex);
    held.clear();
  }
  // The whole body that the request for `target` brought, if it came.
  std::optional<std::size_t> received(const std::string& target) {
    std::lock_guard lock(held_mutex);
    auto found = bodies.find(target);
    return found == bodies.end() ? std::nullopt : std::optional<std::size_t>(found->second);
  }
  std::size_t held_count() {
    std::lock_guard lock(held_mutex);
    return held.size();
  }

  std::unique_ptr<net::HttpServer> server;
  std::uint16_t port = 0;
  std::atomic<int> handled{0};
  std::mutex held_mutex;
  std::vector<net::Reply> held;
  std::map<std::string, std::size_t> bodies;
};

TEST_F(UnfinishedRequests, AStalledOrTricklingBodyIsClosedAtItsDeadline) {
  start({.head_timeout = 5s, .body_timeout = 600ms, .idle_timeout = 300ms});
  struct Case {
    const char* name;
    std::string extra;
  } cases[] = {{"plain", ""}, {"after 100 Continue", "Expect: 100-continue\r\n"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stalled: no byte for longer than the idle time-out.
    Socket stalled(test::connect_loopback(port));
    ASSERT_TRUE(test::send_all(stalled.fd, head_with_body(10, 3, c.extra)));
    std::string seen;
    EXPECT_FALSE(test::closed_within(stalled.fd, 150ms, &seen));
    EXPECT_TRUE(test::closed_within(stalled.fd, 2s, &seen));
    EXPECT_EQ(seen.find("200"), std::string::npos) << seen;

    // Trickled: a byte every 100 ms never pauses for the idle time-out, but the whole body is
    // not there by the body's deadline.
    Socket trickle(test::connect_loopback(port));
    ASSERT_TRUE(test::send_all(trickle.fd, head_with_body(40, 0, c.extra)));
    bool closed = false;
    auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 40 && !closed; ++i) {
      test::send_all(trickle.fd, "x");
      closed = test::closed_within(trickle.fd, 100ms);
    }
    EXPECT_TRUE(closed);
    EXPECT_GE(std::chrono::steady_clock::now() - began, 500ms);
  }
  EXPECT_EQ(handled, 0);

  // A body that keeps coming, each pause shorter than the idle time-out, arrives whole.
  Socket steady(test::connect_loopback(port));
  ASSERT_TRUE(test::send_all(steady.fd, head_with_body(3, 0)));
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(test::send_all(steady.fd, "x"));
  }
  std::string answer;
  test::closed_within(steady.fd, 300ms, &answer);
  EXPECT_NE(answer.find("/p body=3"), std::string::npos) << answer;
}

TEST_F(UnfinishedRequests, Http2StreamsThatNeverEndAreResetAtTheirDeadline) {
  start({.head_timeout = 300ms, .body_timeout = 600ms, .idle_timeout = 5s});
  test::H2Holder holder(port);
  auto stalled = holder.open({.method = "POST", .target = "/p", .headers = {}, .body = {}}, 10, false);
  auto silent = holder.open({.method = "GET", .target = "/ping", .headers = {}, .body = {}}, 0, false);
  auto finished = holder.open({.method = "POST", .target = "/q", .headers = {}, .body = {}}, 5, true);
  holder.pump(300ms);
  EXPECT_EQ(holder.stream(finished).status, 200);
  EXPECT_FALSE(holder.stream(stalled).reset);
  holder.pump(1500ms);
  for (auto id : {stalled, silent}) {
    EXPECT_EQ(holder.stream(id).reset, std::optional<std::uint32_t>(NGHTTP2_CANCEL)) << id;
    EXPECT_EQ(holder.stream(id).status, 0);
  }
  EXPECT_FALSE(holder.ended());  // the connection itself goes on
  EXPECT_EQ(handled, 1);

  // A header block that never ends holds the whole connection: it closes at the head time-out.
  Socket open_block(test::connect_loopback(port));
  std::string preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
  std::string settings("\0\0\0\4\0\0\0\0\0", 9);
  // HEADERS on stream 1 without END_HEADERS: ":method: GET" (static index 2), then nothing.
  std::string headers("\0\0\1\1\0\0\0\0\1\x82", 10);
  ASSERT_TRUE(test::send_all(open_block.fd, preface + settings + headers));
  EXPECT_TRUE(test::closed_within(open_block.fd, 2s));
}

// Every place taken: the oldest connection that has finished no request makes room; one that
// has finished requests and waits for its next goes only after those; one whose request is
// being answered never does.
TEST_F(UnfinishedRequests, AFullServerShedsUnfinishedConnectionsOldestFirst) {
  start({.max_connections = 4});
  test::Http1Connection proven(port);
  ASSERT_EQ(proven.send({.method = "GET", .target = "/a", .headers = {}, .body = {}}).status, 200);
  std::vector<std::unique_ptr<Socket>> unfinished;
  for (int i = 0; i < 2; ++i) {
    unfinished.push_back(std::make_unique<Socket>(test::connect_loopback(port)));
    ASSERT_TRUE(test::send_all(unfinished.back()->fd, head_with_body(10, 2)));
    std::this_thread::sleep_for(30ms);  // accepted in this order
  }
  test::H2Holder h2(port);
  h2.open({.method = "POST", .target = "/p", .headers = {}, .body = {}}, 10, false);
  h2.pump(100ms);

  // Each newcomer takes the place of the oldest unfinished one, HTTP/2 alike; once answered it
  // stays, waiting for its next request.
  std::vector<std::unique_ptr<test::Http1Connection>> newcomers;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    newcomers.push_back(std::make_unique<test::Http1Connection>(port));
    EXPECT_EQ(newcomers.back()->send({.method = "GET", .target = "/n", .headers = {}, .body = {}}).status, 200);
    if (round < 2) {
      EXPECT_TRUE(test::closed_within(unfinished[round]->fd, 1s));
    } else {
      h2.pump(300ms);
      EXPECT_TRUE(h2.ended());
    }
  }
  EXPECT_EQ(proven.send({.method = "GET", .target = "/b", .headers = {}, .body = {}}).status, 200);

  // With only finished connections left, the oldest of those that wait goes; one whose request
  // is being answered stays.
  std::vector<std::unique_ptr<Socket>> answering;
  for (int i = 0; i < 3; ++i) {
    answering.push_back(std::make_unique<Socket>(test::connect_loopback(port)));
    ASSERT_TRUE(test::send_all(answering.back()->fd, "GET /hold HTTP/1.1\r\nHost: h\r\n\r\n"));
    for (int t = 0; t < 100 && held_count() <= static_cast<std::size_t>(i); ++t) std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(held_count(), 3u);
  EXPECT_EQ(proven.send({.method = "GET", .target = "/c", .headers = {}, .body = {}}).status, 0);
  test::Http1Connection last(port);
  EXPECT_EQ(last.send({.method = "GET", .target = "/l", .headers = {}, .body = {}}).status, 200);
  EXPECT_EQ(newcomers[2]->send({.method = "GET", .target = "/d", .headers = {}, .body = {}}).status, 0);
  for (auto& a : answering) EXPECT_FALSE(test::closed_within(a->fd, 10ms));
}

// Bodies kept for one connection's unfinished streams stay within its limit, however many
// streams send at once under the default windows: the oldest goes on, younger ones that would
// go beyond are refused. Each stream's own body limit holds as before.
TEST_F(UnfinishedRequests, Http2BodiesHeldPerConnectionStayWithinTheLimit) {
  constexpr std::size_t kLimit = 256uz * 1024;
  start({.body_limit = kLimit, .connection_body_limit = kLimit});
  test::H2Holder holder(port);
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 16; ++i)
    ids.push_back(holder.open({.method = "POST", .target = "/p", .headers = {}, .body = {}}, 60'000, false));
  holder.pump(1s);
  std::size_t kept = 0;
  int refused = 0;
  for (auto id : ids) {
    const auto& s = holder.stream(id);
    if (s.reset) {
      EXPECT_EQ(*s.reset, static_cast<std::uint32_t>(NGHTTP2_REFUSED_STREAM));
      ++refused;
    } else {
      kept += s.sent;
    }
  }
  EXPECT_LE(kept, kLimit);
  EXPECT_GE(refused, 1);
  EXPECT_FALSE(holder.stream(ids[0]).reset);  // the oldest goes on

  // The oldest stream's whole body of the limit arrives while younger ones would hold bytes.
  test::H2Holder whole(port);
  auto big = whole.open({.method = "POST", .target = "/big", .headers = {}, .body = {}}, kLimit, true);
  auto younger = whole.open({.method = "POST", .target = "/younger", .headers = {}, .body = {}}, 60'000, false);
  for (int i = 0; i < 50 && !whole.stream(big).closed; ++i) whole.pump(100ms);
  EXPECT_EQ(whole.stream(big).status, 200);
  EXPECT_EQ(received("/big"), std::optional<std::size_t>(kLimit));
  EXPECT_EQ(whole.stream(younger).reset, std::optional<std::uint32_t>(NGHTTP2_REFUSED_STREAM));
}

}  // namespace
}  // namespace tes
