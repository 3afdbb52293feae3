// What the transport does against clients that hold connections: head and idle time-outs
// (event streams being written to are exempt), the cap on open connections, and the head
// check that refuses a request before its body is read.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "net/refusing_check.hpp"
#include "support/http_client.hpp"

namespace tes {
namespace {

using namespace std::chrono_literals;
using test::ClientRequest;
using test::Socket;

// A stream that never ends, so only its heartbeats are written.
class EndlessStream : public net::BodyStream {
 public:
  void next(Deliver deliver) override { held_ = std::move(deliver); }

 private:
  Deliver held_;
};

std::string h1_get(std::uint16_t port, const std::string& target) {
  return test::http1_bytes(port, {.method = "GET", .target = target, .headers = {}, .body = {}});
}

class ConnectionLimits : public ::testing::Test {
 protected:
  void start(net::HttpServerOptions options, net::HeadCheck check = nullptr) {
    auto bound = net::HttpServer::bind("127.0.0.1", 0, options);
    ASSERT_TRUE(bound) << bound.error();
    server = std::move(*bound);
    server->start(
        [this](net::HttpRequest req, net::Reply reply) {
          ++handled;
          net::HttpResponse res;
          if (req.path() == "/stream") {
            res.stream = std::make_shared<EndlessStream>();
            res.heartbeat_interval = 100ms;
            res.heartbeat = ":\n\n";
          } else if (req.path() == "/hold") {
            std::lock_guard lock(held_mutex);
            held.push_back(std::move(reply));
            return;
          }
          if (req.path() == "/h") res.body = req.header("host") ? *req.header("host") : "-";
          else res.body = req.target + " body=" + std::to_string(req.body.size());
          reply(std::move(res));
        },
        std::move(check));
    port = server->port();
  }
  void TearDown() override {
    std::lock_guard lock(held_mutex);
    held.clear();
  }

  std::unique_ptr<net::HttpServer> server;
  std::uint16_t port = 0;
  std::atomic<int> handled{0};
  std::mutex held_mutex;
  std::vector<net::Reply> held;
};

TEST_F(ConnectionLimits, SilentAndTricklingClientsAreClosedAfterTheHeadTimeOut) {
  start({.head_timeout = 300ms, .idle_timeout = 5s});
  Socket silent(test::connect_loopback(port));
  EXPECT_FALSE(test::closed_within(silent.fd, 150ms));
  EXPECT_TRUE(test::closed_within(silent.fd, 2s));

  // A head sent a byte at a time never finishes within the time-out.
  Socket trickle(test::connect_loopback(port));
  std::string head = h1_get(port, "/slow");
  bool closed = false;
  std::string seen;
  for (std::size_t i = 0; i < head.size() && i < 20 && !closed; ++i) {
    test::send_all(trickle.fd, head.substr(i, 1));
    closed = test::closed_within(trickle.fd, 100ms, &seen);
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(seen, "");
  EXPECT_EQ(handled, 0);
}

TEST_F(ConnectionLimits, IdleConnectionsCloseAfterTheIdleTimeOutButStreamsStayOpen) {
  start({.head_timeout = 200ms, .idle_timeout = 700ms});
  // HTTP/1.1 keep-alive: a pause longer than the head time-out is still fine.
  test::Http1Connection conn(port);
  EXPECT_EQ(conn.send({.method = "GET", .target = "/a", .headers = {}, .body = {}}).status, 200);
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(conn.send({.method = "GET", .target = "/b", .headers = {}, .body = {}}).status, 200);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(conn.send({.method = "GET", .target = "/c", .headers = {}, .body = {}}).status, 0);

  // HTTP/2 with no stream open.
  Socket h2(test::connect_loopback(port));
  ASSERT_TRUE(
      test::send_all(h2.fd, std::string("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") + std::string("\0\0\0\4\0\0\0\0\0", 9)));
  EXPECT_FALSE(test::closed_within(h2.fd, 400ms));
  EXPECT_TRUE(test::closed_within(h2.fd, 2s));

  // An event stream with nothing but heartbeats outlives both time-outs.
  Socket stream(test::connect_loopback(port));
  ASSERT_TRUE(test::send_all(stream.fd, h1_get(port, "/stream")));
  std::string seen;
  EXPECT_FALSE(test::closed_within(stream.fd, 1500ms, &seen));
  std::size_t beats = 0;
  for (auto at = seen.find(":\n\n"); at != std::string::npos; at = seen.find(":\n\n", at + 1)) ++beats;
  EXPECT_GE(beats, 5u) << seen;
}

TEST_F(ConnectionLimits, AFullServerClosesTheLongestIdleOrRefusesTheNewcomer) {
  start({.max_connections = 4});
  std::vector<std::unique_ptr<Socket>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<Socket>(test::connect_loopback(port)));
    std::this_thread::sleep_for(30ms);  // accepted in this order
  }
  {
    test::Http1Connection newcomer(port);
    EXPECT_EQ(newcomer.send({.method = "GET", .target = "/x", .headers = {}, .body = {}}).status, 200);
    EXPECT_TRUE(test::closed_within(idle[0]->fd, 1s));
    EXPECT_FALSE(test::closed_within(idle[1]->fd, 100ms));
  }  // gone too: a connection that has finished a request is not closed for those that follow
  idle.clear();
  std::this_thread::sleep_for(100ms);

  // Every place taken by a request under way: a new connection is closed at once.
  std::vector<std::unique_ptr<Socket>> busy;
  for (int i = 0; i < 4; ++i) {
    busy.push_back(std::make_unique<Socket>(test::connect_loopback(port)));
    ASSERT_TRUE(test::send_all(busy.back()->fd, h1_get(port, "/hold")));
  }
  for (int i = 0; i < 100 &&
                  [&] {
                    std::lock_guard l(held_mutex);
                    return held.size();
                  }() < 4;
       ++i)
    std::this_thread::sleep_for(20ms);
  Socket refused(test::connect_loopback(port));
  std::string seen;
  EXPECT_TRUE(test::closed_within(refused.fd, 1s, &seen));
  EXPECT_EQ(seen, "");
  for (auto& b : busy) EXPECT_FALSE(test::closed_within(b->fd, 10ms));
}

class HeadCheckTest : public ConnectionLimits {
 protected:
  void SetUp() override { start({}, refusing.check()); }
  test::RefusingCheck refusing;
};

TEST_F(HeadCheckTest, ARefusalIsAnsweredWithoutReadingTheBody) {
  // Expect: 100-continue gets the refusal, never "100 Continue", and the connection ends.
  Socket expect(test::connect_loopback(port));
  ASSERT_TRUE(test::send_all(expect.fd,
                             "POST /refuse HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n"
                             "Expect: 100-continue\r\n\r\n"));
  std::string seen;
  EXPECT_TRUE(test::closed_within(expect.fd, 5s, &seen));
  EXPECT_TRUE(seen.starts_with("HTTP/1.1 401 ")) << seen;
  EXPECT_EQ(seen.find("100 Continue"), std::string::npos);

  // A refused request without a body leaves the connection usable.
  test::Http1Connection conn(port);
  EXPECT_EQ(conn.send({.method = "GET", .target = "/refuse", .headers = {}, .body = {}}).status, 401);
  EXPECT_EQ(conn.send({.method = "GET", .target = "/next", .headers = {}, .body = {}}).status, 200);

  auto h2 = test::http2(port, {.method = "POST", .target = "/refuse", .headers = {}, .body = std::string(200000, 'x')});
  EXPECT_EQ(h2.status, 401);
  EXPECT_EQ(h2.body, "no");
  // Admitted requests still get their bodies, "100 Continue" included.
  auto admitted =
      test::http2(port, {.method = "POST", .target = "/ok", .headers = {}, .body = std::string(200000, 'x')});
  EXPECT_EQ(admitted.body, "/ok body=200000");
  test::Http1Connection cont(port);
  EXPECT_EQ(cont.send_raw("POST /ok HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n").status,
            100);
  EXPECT_EQ(cont.send_raw("abc").body, "/ok body=3");

  EXPECT_EQ(handled, 3);  // /next, /ok twice
  std::lock_guard lock(refusing.mutex);
  for (auto& body : refusing.bodies) EXPECT_EQ(body, "");  // the check sees heads only
}

// HTTP/1.1 framing that a proxy could read differently is refused and ends the connection.
TEST_F(HeadCheckTest, AmbiguousFramingIsRefusedAndClosesTheConnection) {
  struct Case {
    const char* name;
    std::string head;
    int status;
  } cases[] = {
      {"two Host fields", "Host: a\r\nHost: b\r\n", 400},
      {"gzip", "Host: h\r\nTransfer-Encoding: gzip\r\n", 400},
      {"identity", "Host: h\r\nTransfer-Encoding: identity\r\n", 400},
      {"chunked, then identity", "Host: h\r\nTransfer-Encoding: chunked, identity\r\n", 400},
      {"gzip, then chunked", "Host: h\r\nTransfer-Encoding: gzip, chunked\r\n", 400},
      {"chunked twice", "Host: h\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", 400},
      {"chunked beside a length", "Host: h\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n", 400},
      {"chunked alone", "Host: h\r\nTransfer-Encoding: Chunked\r\n", 200},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bytes after the head would be a second request if the body were misread.
    std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: h\r\n\r\n";
    std::string body = c.status == 200 ? "0\r\n\r\n" : smuggled;
    Socket s(test::connect_loopback(port));
    ASSERT_TRUE(test::send_all(s.fd, "POST /p HTTP/1.1\r\n" + c.head + "\r\n" + body));
    std::string seen;
    bool closed = test::closed_within(s.fd, c.status == 200 ? 300ms : 5s, &seen);
    EXPECT_TRUE(seen.starts_with("HTTP/1.1 " + std::to_string(c.status) + " ")) << seen;
    EXPECT_EQ(closed, c.status != 200);
    EXPECT_EQ(seen.find("smuggled"), std::string::npos);
    EXPECT_EQ(seen.find("HTTP/1.1", 1), std::string::npos) << seen;  // one answer only
  }
}

// Over HTTP/2 ":authority" names the host; a "host" field must agree with it.
TEST_F(HeadCheckTest, Http2AuthorityIsTheHost) {
  std::string own = "127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* name;
    std::vector<net::Header> headers;
    int status;
    std::string host;
  } cases[] = {
      {"authority only", {{":authority", "other:9"}}, 200, "other:9"},
      {"host only", {{"host", own}}, 200, own},
      {"both agreeing", {{":authority", own}, {"host", own}}, 200, own},
      {"host differing", {{":authority", own}, {"host", "other:9"}}, 400, ""},
      {"two host fields", {{"host", own}, {"host", own}}, 0, ""},  // reset as malformed
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = test::http2(port, {.method = "GET", .target = "/h", .headers = c.headers, .body = {}});
    EXPECT_EQ(answer.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(answer.body, c.host);
    }
  }
}

}  // namespace
}  // namespace tes
