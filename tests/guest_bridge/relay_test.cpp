#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "guest_bridge/bridge_fixture.hpp"
#include "support/ws_client.hpp"
#include "support/ws_test_host.hpp"

namespace tes::test {
namespace {

// Checks `done` until it holds, for at most 10 s.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class BridgeRelay : public BridgeFixture {
 protected:
  std::uint16_t start_to_ws_host() { return start(ws_host_.address(), ws_host_.fingerprint()); }
  WsTestHost ws_host_;
};

TEST_F(BridgeRelay, RelaysWholeMessagesWithTheirTypes) {
  const std::uint16_t port = start_to_ws_host();
  WsClient client;
  ASSERT_TRUE(client.open(port, "/ws?token=T"));
  const std::string bytes = std::string{'\0', '\xff', '\x01'} + "binary";
  const std::string large(1024uz * 1024, 'L');
  struct Case {
    std::string data;
    bool text;
  } cases[] = {{"{\"type\":\"cursor\",\"x\":1}", true}, {bytes, false}, {large, true}, {"", true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(client.send(c.data, c.text));
    auto echo = client.read();
    ASSERT_TRUE(echo) << c.data.size();
    EXPECT_EQ(echo->text, c.text) << c.data.size();
    EXPECT_TRUE(echo->data == c.data) << c.data.size();
  }
}

TEST_F(BridgeRelay, ABurstComesBackWholeAndInOrder) {
  const std::uint16_t port = start_to_ws_host();
  WsClient client;
  ASSERT_TRUE(client.open(port, "/ws?token=T"));
  // Sent before any is read: most are already there when the relay takes them.
  constexpr int kBurst = 200;
  for (int i = 0; i < kBurst; ++i) ASSERT_TRUE(client.send("message " + std::to_string(i), i % 3 != 0));
  for (int i = 0; i < kBurst; ++i) {
    auto echo = client.read();
    ASSERT_TRUE(echo) << i;
    EXPECT_EQ(echo->data, "message " + std::to_string(i));
    EXPECT_EQ(echo->text, i % 3 != 0) << i;
  }
}

// Each frame towards the host is copied into one buffer first; frames that outgrow it (by
// less than twice, by more, up to past one TLS record) must still go out as they are.
TEST_F(BridgeRelay, MessagesOfGrowingSizesComeBackWhole) {
  const std::uint16_t port = start_to_ws_host();
  WsClient client;
  ASSERT_TRUE(client.open(port, "/ws?token=T"));
  for (std::size_t size = 1; size <= 40uz * 1024; size += size / 4 + 1) {
    const std::string data(size, static_cast<char>('a' + size % 26));
    ASSERT_TRUE(client.send(data)) << size;
    auto echo = client.read();
    ASSERT_TRUE(echo) << size;
    EXPECT_TRUE(echo->data == data) << size;
  }
}

TEST_F(BridgeRelay, TheLocalQueryReachesTheHostUnchanged) {
  const std::uint16_t port = start_to_ws_host();
  struct Case {
    const char* target;
    bool accepted;
  } cases[] = {{"/ws?token=T", true}, {"/ws?token=T&name=a%20b%2F&x", true}, {"/ws?", false}, {"/ws", false}};
  for (const auto& c : cases) {
    WsClient client;
    ASSERT_TRUE(client.open(port, c.target)) << c.target;
    if (c.accepted) {
      ASSERT_TRUE(client.send("hi")) << c.target;
    }
    EXPECT_EQ(client.read().has_value(), c.accepted) << c.target;
  }
  auto seen = ws_host_.seen().targets;
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].target);
}

TEST_F(BridgeRelay, AFailedDialClosesTheLocalSocketWithoutAMessage) {
  struct Case {
    const char* name;
    std::string fingerprint;
    std::string target;
  } cases[] = {
      {"wrong token", ws_host_.fingerprint(), "/ws?token=wrong"},
      {"wrong fingerprint", std::string(64, '0'), "/ws?token=T"},
  };
  for (const auto& c : cases) {
    const std::uint16_t port = start(ws_host_.address(), c.fingerprint);
    WsClient client;
    ASSERT_TRUE(client.open(port, c.target)) << c.name;  // 101 comes before the host is known
    EXPECT_FALSE(client.read()) << c.name;
    EXPECT_FALSE(client.closed_by_message()) << c.name;
  }
  // Nothing listens there.
  const std::uint16_t port = start("127.0.0.1:1", ws_host_.fingerprint());
  WsClient client;
  ASSERT_TRUE(client.open(port, "/ws?token=T"));
  EXPECT_FALSE(client.read());
  EXPECT_FALSE(client.closed_by_message());
}

TEST_F(BridgeRelay, PingsStayOnTheirSideAndClosesAreNotPassedOn) {
  const std::uint16_t port = start_to_ws_host();
  {
    WsClient client;
    ASSERT_TRUE(client.open(port, "/ws?token=T"));
    ASSERT_TRUE(client.ping());
    ASSERT_TRUE(client.send("ping me"));
    auto after = client.read();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->data, "pinged");
    EXPECT_EQ(client.pings(), 0);  // the host's ping was answered by the bridge
    EXPECT_EQ(client.pongs(), 1);  // the local ping by the bridge, too
    EXPECT_EQ(ws_host_.seen().pings, 0);
    // The host closes: the local side sees its connection end, no close message.
    ASSERT_TRUE(client.send("bye"));
    EXPECT_FALSE(client.read());
    EXPECT_FALSE(client.closed_by_message());
  }
  WsClient client;
  ASSERT_TRUE(client.open(port, "/ws?token=T"));
  ASSERT_TRUE(client.send("x"));
  ASSERT_TRUE(client.read());
  const int ended_before = ws_host_.seen().ended;
  client.close();
  EXPECT_FALSE(client.read());
  // The host's connection ends without a close message having reached it.
  EXPECT_TRUE(eventually([&] { return ws_host_.seen().ended > ended_before; }));
  EXPECT_EQ(ws_host_.seen().close_messages, 0);
}

TEST_F(BridgeRelay, ARunningRelayOutlivesTheBridge) {
  const std::uint16_t port = start_to_ws_host();
  WsClient client;
  ASSERT_TRUE(client.open(port, "/ws?token=T"));
  ASSERT_TRUE(client.send("before"));
  ASSERT_TRUE(client.read());
  EXPECT_EQ(call("stop_guest_bridge", "{}"), "null");
  WsClient late;
  EXPECT_FALSE(late.open(port, "/ws?token=T"));
  ASSERT_TRUE(client.send("after"));
  auto echo = client.read();
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->data, "after");
}

}  // namespace
}  // namespace tes::test
