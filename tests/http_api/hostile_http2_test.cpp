// The local API against HTTP/2 clients written by hand to exhaust it: a header block made of
// one dynamic-table reference repeated over CONTINUATION frames, a flood of streams each reset
// at once, and bodies sent to routes that take none. Meanwhile a guarded request is answered.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "http_api/hostile_fixture.hpp"
#include "net/http_message.hpp"
#include "support/h2_frames.hpp"
#include "support/h2_holder.hpp"
#include "support/http_client.hpp"
#include "support/resident.hpp"

namespace tes::http_api {
namespace {

using namespace std::chrono_literals;
using test::H2Reader;
namespace h2 = test::h2;

using test_fixture::kToken;
constexpr std::size_t kMiB = 1024uz * 1024;

class HostileHttp2 : public test_fixture::GuardedLocalApi {
 protected:
  // A guarded request, answered within a second.
  void expect_guarded_answer() {
    auto began = std::chrono::steady_clock::now();
    auto nodes = test::http2(port, {.method = "GET", .target = "/api/nodes", .headers = auth, .body = {}});
    EXPECT_EQ(nodes.status, 200) << nodes.body;
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  }

  std::vector<net::Header> auth = {{"authorization", std::string("Bearer ") + kToken}};
};

// One field of 4,000 bytes into the dynamic table (with a ping), then a header block of
// references to it: 128 KB that would decode to about 500 MB. Four such connections hold no
// more than 32 MiB together; their heads never end, and a guarded request is answered meanwhile.
// Ended, the block is answered 431; the server announced its bound in its settings.
TEST_F(HostileHttp2, HeaderBlockOfRepeatedTableReferencesStaysWithinItsBound) {
  const std::string filler(16384, static_cast<char>(0x80 | 62));  // the newest table entry
  std::vector<std::unique_ptr<test::Socket>> sockets;
  auto before = test::resident_bytes();
  for (int i = 0; i < 4; ++i) {
    sockets.push_back(std::make_unique<test::Socket>(test::connect_loopback(port)));
    int fd = sockets.back()->fd;
    std::string ping =
        h2::request_fields("GET", "/api/ping", port) + h2::literal("x-big", std::string(4000, 'a'), true);
    std::string bytes = h2::preface() + h2::frame(h2::kHeaders, h2::kEndHeaders | h2::kEndStream, 1, ping);
    std::string head = h2::request_fields("GET", "/api/nodes", port) + h2::literal("authorization", auth[0].value);
    head += filler.substr(head.size());
    bytes += h2::frame(h2::kHeaders, h2::kEndStream, 3, head);
    for (int k = 0; k < 7; ++k) bytes += h2::frame(h2::kContinuation, 0, 3, filler);
    ASSERT_TRUE(test::send_all(fd, bytes));
  }
  std::this_thread::sleep_for(300ms);
  if (test::kResidentGrowthCounts) {
    EXPECT_LT(test::resident_bytes() - before, 32 * kMiB);
  }
  expect_guarded_answer();

  int fd = sockets.front()->fd;
  ASSERT_TRUE(test::send_all(fd, h2::frame(h2::kContinuation, h2::kEndHeaders, 3, filler.substr(0, 100))));
  H2Reader reader(fd);
  bool bound_announced = false;
  int ping = 0, bomb = 0;
  while (auto f = reader.next(5s)) {
    if (f->type == h2::kSettings && !(f->flags & h2::kAck))
      for (std::size_t at = 0; at + 6 <= f->payload.size(); at += 6)
        bound_announced = bound_announced || f->payload.substr(at, 6) == std::string("\x00\x06\x00\x01\x00\x00", 6);
    if (f->type == h2::kHeaders && f->stream == 1) ping = test::status_of(*f);
    if (f->type == h2::kHeaders && f->stream == 3) bomb = test::status_of(*f);
    if (ping && bomb) break;
  }
  EXPECT_TRUE(bound_announced);
  EXPECT_EQ(ping, 200);
  EXPECT_EQ(bomb, 431);
}

// 20,000 GET /api/graph streams, each reset at once, over a graph of 2,000 cards: the connection
// ends (GOAWAY, ENHANCE_YOUR_CALM), the server spends at most a second of processor time
// after the client has gone, and a guarded request is answered meanwhile.
TEST_F(HostileHttp2, StreamsResetAtOnceAreNotAnswered) {
  std::string nodes = "[";
  for (int i = 0; i < 2000; ++i)
    nodes += (i ? ",{\"title\":\"card " : "{\"title\":\"card ") + std::to_string(i) + "\",\"x\":1,\"y\":2}";
  nodes += "]";
  std::vector<net::Header> json = auth;
  json.push_back({"content-type", "application/json"});
  ASSERT_EQ(test::http1(port, {.method = "POST", .target = "/api/nodes/batch", .headers = json, .body = nodes}).status,
            201);

  test::Socket socket(test::connect_loopback(port));
  ASSERT_TRUE(test::send_all(socket.fd, h2::preface()));
  H2Reader reader(socket.fd);
  const std::string head = h2::request_fields("GET", "/api/graph", port) + h2::literal("authorization", auth[0].value);
  std::optional<std::uint32_t> goaway;
  std::uint32_t stream = 1;
  while (stream < 40000 && !goaway) {
    std::string batch;
    for (int i = 0; i < 500; ++i, stream += 2)
      batch += h2::frame(h2::kHeaders, h2::kEndHeaders | h2::kEndStream, stream, head) + h2::rst_stream(stream, 8);
    if (!test::send_all(socket.fd, batch)) break;
    while (auto f = reader.next(1ms))
      if (f->type == h2::kGoaway) goaway = f->code();
  }
  while (!goaway && !reader.ended())
    if (auto f = reader.next(1s); f && f->type == h2::kGoaway) goaway = f->code();
    else if (!f) break;
  ::shutdown(socket.fd, SHUT_RDWR);
  auto spent = test::cpu_time();
  expect_guarded_answer();
  std::this_thread::sleep_for(1500ms);
  EXPECT_LE((test::cpu_time() - spent).count(), 1.0);
  EXPECT_EQ(goaway, 11u);  // ENHANCE_YOUR_CALM
}

// Bodies of 2 MiB less a byte sent to the token-exempt GET routes, which take none, from 100
// HTTP/1.1 and 50 HTTP/2 connections at once: they are read and dropped, not kept, and the
// requests are answered once their bodies end.
TEST_F(HostileHttp2, BodiesOfRoutesThatTakeNoneAreNotKept) {
  const std::size_t length = 2 * kMiB;
  const std::string body(length - 1, 'x');
  auto before = test::resident_bytes();
  std::vector<std::unique_ptr<test::Socket>> h1;
  for (int i = 0; i < 100; ++i) {
    h1.push_back(std::make_unique<test::Socket>(test::connect_loopback(port)));
    std::string head = "GET " + std::string(i % 2 ? "/api/stats" : "/api/ping") +
                       " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                       "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    ASSERT_TRUE(test::send_all(h1.back()->fd, head + body));
  }
  std::vector<std::unique_ptr<test::H2Holder>> h2s;
  for (int i = 0; i < 50; ++i) {
    h2s.push_back(std::make_unique<test::H2Holder>(port));
    h2s.back()->open({.method = "GET", .target = "/api/ping", .headers = {}, .body = {}}, length - 1, false);
  }
  std::vector<std::thread> pumps;
  for (auto& holder : h2s) pumps.emplace_back([&holder] { holder->pump(2s); });
  for (auto& p : pumps) p.join();
  std::size_t sent = 0;
  for (auto& holder : h2s)
    for (auto& [id, stream] : holder->streams()) sent += stream.sent;
  EXPECT_GT(sent, 50 * kMiB);  // windows were given back for bytes that were dropped
  // Within the local API's budget for unfinished bodies; the test's own clients count too.
  if (test::kResidentGrowthCounts) {
    EXPECT_LT(test::resident_bytes() - before, 64 * kMiB);
  }
  for (auto& socket : h1) {
    ASSERT_TRUE(test::send_all(socket->fd, "x"));
    ::shutdown(socket->fd, SHUT_WR);
    std::string seen;
    test::closed_within(socket->fd, 200ms, &seen);
    EXPECT_TRUE(seen.starts_with("HTTP/1.1 200 ")) << seen.substr(0, 40);
  }
}

}  // namespace
}  // namespace tes::http_api
