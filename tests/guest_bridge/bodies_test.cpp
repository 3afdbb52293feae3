// Request bodies at the guest bridge: refused at the head where the host takes none, and held
// together within the bridge's budget until they are sent on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "guest_bridge/bridge_bodies.hpp"
#include "guest_bridge/bridge_fixture.hpp"
#include "guest_bridge/bridge_proxy.hpp"
#include "support/http_client.hpp"
#include "support/resident.hpp"

namespace tes::test {
namespace {

using namespace std::chrono_literals;
using BridgeBodies = BridgeFixture;

constexpr std::size_t kMiB = 1024uz * 1024;

TEST_F(BridgeBodies, ABodyWhereTheHostTakesNoneIsRefusedAtItsHeadAndNeverRead) {
  const std::uint16_t port = start_to_host();
  const std::string piece(kMiB, 'b');
  for (const char* head : {
           "GET /api/ping HTTP/1.1\r\nHost: h\r\nContent-Length: 67108864\r\n\r\n",
           "GET /api/graph?token=t HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n",
           "DELETE /api/nodes/n HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\n",
           "HEAD /api/ping HTTP/1.1\r\nHost: h\r\nContent-Length: 1048576\r\n\r\n",
           "OPTIONS /api/nodes HTTP/1.1\r\nHost: h\r\nContent-Length: 1048576\r\n\r\n",
       }) {
    Socket s(connect_loopback(port));
    ASSERT_TRUE(send_all(s.fd, head)) << head;
    send_all(s.fd, piece);  // the first mebibyte of it, or what the socket takes
    std::string seen;
    EXPECT_TRUE(closed_within(s.fd, 5s, &seen)) << head;
    EXPECT_TRUE(seen.starts_with("HTTP/1.1 400 ")) << head << seen.substr(0, 40);
    if (!std::string_view(head).starts_with("HEAD")) {
      EXPECT_TRUE(seen.ends_with("bridge: request body too large")) << head;
    }
  }
  EXPECT_EQ(host_.request_count(), 0u);
  // Over HTTP/2 a GET may send a body without telling its length: the server drops it unread,
  // and the host gets the GET without it.
  auto got = http2(port, {.method = "GET", .target = "/api/ping", .body = "x"});
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(host_.request_count(), 1u);
  // The same without a body passes.
  EXPECT_EQ(http1(port, {.target = "/api/ping"}).status, 200);
}

TEST_F(BridgeBodies, BodiesBeingReadStayWithinTheBudgetAndTheirShareComesBackWhenTheyGo) {
  const std::uint16_t port = start_to_host();
  const std::size_t before = resident_bytes();
  // Eight uploads announce the largest body: as many as the budget holds are read, the others
  // are answered 503 at once.
  std::vector<std::unique_ptr<Socket>> admitted;
  int busy = 0;
  for (int i = 0; i < 8; ++i) {
    auto s = std::make_unique<Socket>(connect_loopback(port));
    ASSERT_TRUE(send_all(s->fd, "POST /api/media/m/file HTTP/1.1\r\nHost: h\r\nContent-Length: 67108864\r\n\r\n"));
    std::string seen;
    if (!closed_within(s->fd, 300ms, &seen)) {
      EXPECT_EQ(seen, "");
      admitted.push_back(std::move(s));
      continue;
    }
    EXPECT_TRUE(seen.starts_with("HTTP/1.1 503 ")) << seen.substr(0, 40);
    EXPECT_TRUE(seen.ends_with("bridge: too many request bodies at once")) << seen;
    ++busy;
  }
  EXPECT_EQ(admitted.size(), kBridgeBodyBudget / kBridgeBodyLimit);
  EXPECT_EQ(busy, 8 - static_cast<int>(admitted.size()));
  // Those read send 48 MiB each and stop there, unfinished.
  const std::string piece(kMiB, 'u');
  for (auto& s : admitted)
    for (int m = 0; m < 48; ++m) ASSERT_TRUE(send_all(s->fd, piece));
  std::this_thread::sleep_for(200ms);
  if (kResidentGrowthCounts) {
    EXPECT_LT(resident_bytes() - before, kBridgeBodyBudget + 32 * kMiB);
  }
  EXPECT_EQ(host_.request_count(), 0u);

  // Their connections go, and with them their shares: a whole upload passes again.
  admitted.clear();
  std::string body(kBridgeBodyLimit, 'w');
  HttpAnswer whole;
  for (int attempt = 0; attempt < 20 && whole.status != 200; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(100ms);
    whole = http1(port, {.method = "POST", .target = "/api/media/m/file", .body = body});
  }
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(host_.request_count(), 1u);
}

}  // namespace
}  // namespace tes::test
