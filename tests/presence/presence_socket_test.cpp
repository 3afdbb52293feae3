#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "json/reader.hpp"
#include "net/asio_runtime.hpp"
#include "net/http_server.hpp"
#include "net/upgrade.hpp"  // IWYU pragma: keep (Upgrade, called through its shared_ptr)
#include "presence/presence_client.hpp"
#include "session/presence_channel.hpp"
#include "session/presence_messages.hpp"
#include "session/presence_rate.hpp"
#include "session/session_socket.hpp"
#include "session/session_socket_route.hpp"
#include "support/http_client.hpp"

namespace tes::session {
namespace {

using http_api::ApiState;
using http_api::Router;
using test::PresenceClient;

// Accepts loopback connections and runs each as a presence connection of one channel, its
// peers held to `rate` (none: no limit).
class PresenceServer {
 public:
  explicit PresenceServer(std::optional<PresenceRate> rate = kPresenceRate)
      : acceptor_(net::Runtime::get().next_io_context(), {boost::asio::ip::make_address("127.0.0.1"), 0}), rate_(rate) {
    accept();
  }
  ~PresenceServer() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  std::shared_ptr<PresenceChannel> channel = std::make_shared<PresenceChannel>(kSessionBroadcastCapacity);

 private:
  void accept() {
    acceptor_.async_accept(net::Runtime::get().next_io_context(),
                           [this, channel = channel](boost::system::error_code ec, boost::asio::ip::tcp::socket s) {
                             if (ec) return;
                             // A connection is handed over on its own loop, as the HTTP server does.
                             auto loop = s.get_executor();
                             boost::asio::post(loop, [channel, rate = rate_, s = std::move(s)]() mutable {
                               presence_upgrade(channel, rate)->take_plain(std::move(s), {});
                             });
                             accept();
                           });
  }
  boost::asio::ip::tcp::acceptor acceptor_;
  std::optional<PresenceRate> rate_;
};

// A connected peer: its welcome read, its id and colour known.
struct Peer {
  explicit Peer(std::uint16_t port, int receive_buffer = 0) : client(port, "/ws", receive_buffer) {
    auto welcome = client.read();
    if (welcome) {
      auto value = json::parse_value(*welcome);
      if (value && value->find("id") && value->find("id")->as_string()) id = *value->find("id")->as_string();
      text = *welcome;
    }
    color = std::string(presence_color(id));
  }
  // Sends a message and reads until its own stamped copy is back: the peer is subscribed.
  void sync(std::string_view tag) {
    client.send(R"({"tag":")" + std::string(tag) + R"("})");
    while (auto m = client.read())
      if (*m == stamped(tag)) return;
    ADD_FAILURE() << "no echo of " << tag;
  }
  std::string stamped(std::string_view tag) const {
    return R"({"color":")" + color + R"(","id":")" + id + R"(","tag":")" + std::string(tag) + R"("})";
  }
  PresenceClient client;
  std::string text, id, color;
};

// `/ws` on a plain server: without a presence channel there is nothing to upgrade to.
TEST(PresenceSocket, ThePlainRouteAnswers404WithoutAChannelAndUpgradesWithOne) {
  for (bool with_channel : {false, true}) {
    ApiState state;
    if (with_channel) state.presence = std::make_shared<PresenceChannel>(kSessionBroadcastCapacity);
    Router r;
    r.route("GET", "/ws", api_session_socket(state));
    auto server = net::HttpServer::bind("127.0.0.1", 0, {});
    ASSERT_TRUE(server) << server.error();
    (*server)->start(to_handler(std::move(r)));
    const std::uint16_t port = (*server)->port();
    if (with_channel) {
      PresenceClient client(port);
      auto welcome = client.read();
      ASSERT_TRUE(welcome);
      EXPECT_TRUE(welcome->ends_with(R"(","type":"welcome"})")) << *welcome;
      continue;
    }
    auto upgrade = test::http1_raw(port,
                                   "GET /ws HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    auto over_h2 = test::http2(port, {.target = "/ws"});
    for (const auto& answer : {upgrade, over_h2}) {
      EXPECT_EQ(answer.status, 404);
      EXPECT_EQ(answer.body, "");
    }
  }
}

TEST(PresenceSocket, WelcomeThenStampedMessagesBackToTheSender) {
  PresenceServer server;
  Peer peer(server.port());
  EXPECT_EQ(peer.text.size(), 62u);
  EXPECT_EQ(peer.text, R"({"id":")" + peer.id + R"(","type":"welcome"})");
  peer.client.send(R"({"y":2,"x":1,"id":"fake","color":"#000","name":"N","sel":["a"],"marquee":null})");
  EXPECT_EQ(peer.client.read(), R"({"color":")" + peer.color + R"(","id":")" + peer.id +
                                    R"(","marquee":null,"name":"N","sel":["a"],"x":1,"y":2})");
  peer.client.send(R"({"k":{"b":1,"a":[{"d":0,"c":1}]},"n":1,"n":2})");
  EXPECT_EQ(peer.client.read(),
            R"({"color":")" + peer.color + R"(","id":")" + peer.id + R"(","k":{"a":[{"c":1,"d":0}],"b":1},"n":2})");
}

TEST(PresenceSocket, DroppedMessagesLeaveTheSocketOpen) {
  PresenceServer server;
  Peer peer(server.port());
  for (std::string text : {"[1,2]", "5", "\"s\"", "true", "null", R"({"a":1} x)", "not json"}) peer.client.send(text);
  peer.client.send_binary(R"({"binary":1})");
  const std::string frame = R"({"p":""})";
  peer.client.send(R"({"p":")" + std::string(kPresenceMessageLimit + 1 - frame.size(), 'x') + R"("})");
  const std::string at_limit = R"({"p":")" + std::string(kPresenceMessageLimit - frame.size(), 'y') + R"("})";
  peer.client.send(at_limit);
  auto next = peer.client.read();
  ASSERT_TRUE(next);
  EXPECT_NE(next->find(std::string(kPresenceMessageLimit - frame.size(), 'y')), std::string::npos);
  peer.sync("still open");
}

// Whether the server ends the connection within 30 s; one it keeps is cut here.
bool server_ends(PresenceClient& client) {
  std::mutex m;
  std::condition_variable done_cv;
  bool done = false, cut = false;
  std::thread guard([&] {
    std::unique_lock lock(m);
    if (!done_cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
      cut = true;
      client.cut();
    }
  });
  while (client.read()) {}
  {
    std::lock_guard lock(m);
    done = true;
  }
  done_cv.notify_one();
  guard.join();
  return !cut;
}

TEST(PresenceSocket, FramesOfAtMost16MiBMakeMessagesOfUpTo64MiBAndALongerFrameEndsTheConnection) {
  constexpr std::size_t kMiB = std::size_t{1024} * 1024;
  PresenceServer server;
  {
    Peer peer(server.port());
    EXPECT_TRUE(peer.client.send_frames(std::string(16 * kMiB, 'a'), 16 * kMiB));
    EXPECT_TRUE(peer.client.send_frames(std::string(40 * kMiB, 'b'), 10 * kMiB));
    EXPECT_TRUE(peer.client.send_frames(std::string(64 * kMiB, 'c'), 16 * kMiB));
    peer.sync("kept");  // dropped as presence, every one of them, on an open connection
  }
  for (std::size_t frame : {17 * kMiB, 40 * kMiB}) {
    Peer peer(server.port());
    peer.client.send_frames(std::string(frame, 'd'), frame);
    EXPECT_TRUE(server_ends(peer.client)) << "one frame of " << frame / kMiB << " MiB";
  }
  {
    Peer peer(server.port());
    peer.client.send_frames(std::string(64 * kMiB + 1, 'e'), 16 * kMiB);
    EXPECT_TRUE(server_ends(peer.client)) << "a message over 64 MiB";
  }
}

TEST(PresenceSocket, PeersSeeEachOtherAndALaterPeerNothingEarlier) {
  PresenceServer server;
  Peer a(server.port());
  a.sync("early");
  Peer b(server.port());
  b.sync("b");  // its first message is its own: nothing from before it subscribed
  EXPECT_EQ(a.client.read(), b.stamped("b"));
  a.sync("late");
  EXPECT_EQ(b.client.read(), a.stamped("late"));
  EXPECT_NE(a.id, b.id);
}

TEST(PresenceSocket, ClosingTheChannelClosesEverySocket) {
  PresenceServer server;
  Peer a(server.port());
  Peer b(server.port());
  a.sync("a");
  b.sync("b");
  server.channel->close();
  for (Peer* p : {&a, &b}) {
    while (p->client.read()) {}
    EXPECT_EQ(p->client.error, test::ws::error::closed);
    EXPECT_EQ(p->client.close_code(), test::ws::close_code::going_away);
  }
}

TEST(PresenceSocket, APeerFarBeyondItsAllowanceLosesItsOwnSocketAndOnlyItsBurstIsRelayed) {
  PresenceServer server;
  Peer other(server.port());
  other.sync("other");
  Peer flooder(server.port());
  flooder.sync("flooder");
  EXPECT_EQ(other.client.read(), flooder.stamped("flooder"));
  // Sent at once: the burst passes, the next as many are dropped, and the one after ends it.
  // While the flood lasts the allowance refills at its rate, so a slow machine lets a few more
  // through; no more than that.
  const auto began = std::chrono::steady_clock::now();
  bool sent = true;
  for (int i = 0; i < 1000 && sent; ++i) sent = flooder.client.send_frames(R"({"tag":"f"})", 64);
  int echoed = 0;
  while (flooder.client.read()) ++echoed;
  const std::chrono::duration<double> flood = std::chrono::steady_clock::now() - began;
  const int allowed = static_cast<int>(kPresenceRate.burst + kPresenceRate.per_second * flood.count()) + 1;
  EXPECT_NE(flooder.client.error, test::ws::error::closed);  // dropped, no close frame
  EXPECT_LE(echoed, allowed) << flood.count() << " s of flood";
  // Everything the flooder got through came before this echo.
  other.client.send(R"({"tag":"still here"})");
  int relayed = 0;
  while (auto m = other.client.read()) {
    if (*m == other.stamped("still here")) break;
    if (*m == flooder.stamped("f")) ++relayed;
  }
  EXPECT_GT(relayed, 0);
  EXPECT_LE(relayed, allowed);
}

TEST(PresenceSocket, APeerFarBehindIsClosedAndGetsTheNextMessageAfterReconnecting) {
  // Without a rate limit, so that one fast peer can put the slow one that far behind.
  PresenceServer server(std::nullopt);
  Peer slow(server.port(), 64 * 1024);
  slow.sync("slow");
  Peer fast(server.port());
  fast.sync("fast");
  // The slow peer reads nothing while 2,000 messages of 8 KB go out: more than the socket
  // buffers and the channel hold together.
  const std::string body(8000, 'z');
  for (int i = 0; i < 2000; ++i) {
    fast.client.send(R"({"i":)" + std::to_string(i) + R"(,"p":")" + body + R"("})");
    ASSERT_TRUE(fast.client.read());
  }
  int got = 0;
  while (slow.client.read()) ++got;
  EXPECT_LT(got, 2001);
  EXPECT_EQ(slow.client.error, test::ws::error::closed);
  EXPECT_EQ(slow.client.close_code(), test::ws::close_code::try_again_later);

  Peer again(server.port());
  again.sync("again");
  EXPECT_EQ(fast.client.read(), again.stamped("again"));
  fast.sync("next");
  EXPECT_EQ(again.client.read(), fast.stamped("next"));
}

}  // namespace
}  // namespace tes::session
