// The presence socket of a hosted session over its TLS: the token before any upgrade, the
// welcome and stamped messages between two peers, and a stop that closes the sockets.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "session/host_session.hpp"
#include "session/presence_messages.hpp"
#include "session/presence_tls_client.hpp"
#include "session/session_fixture.hpp"

namespace tes::test {
namespace {

// The welcome's id.
std::string welcome_id(TlsPresenceClient& peer) {
  auto welcome = peer.read();
  EXPECT_TRUE(welcome) << peer.error.message();
  std::smatch m;
  static const std::regex pattern(R"re(\{"id":"([0-9a-f-]{36})","type":"welcome"\})re");
  if (!welcome || !std::regex_match(*welcome, m, pattern)) return "";
  return m[1];
}

TEST_F(SessionTest, PresenceNeedsTheTokenBeforeAnyUpgrade) {
  host_ok("read-only");
  for (const char* target : {"/ws", "/ws?token=nope"}) {
    TlsPresenceClient peer(address, 57400, fingerprint);
    EXPECT_EQ(peer.open(target), 401) << target;
    EXPECT_TRUE(peer.error) << target;
  }
}

TEST_F(SessionTest, PeersSeeEachOthersStampedMessagesUntilTheSessionStops) {
  host_ok("read-only");
  TlsPresenceClient ana(address, 57400, fingerprint);
  ASSERT_EQ(ana.open("/ws?token=tok"), 101) << ana.error.message();
  const std::string ana_id = welcome_id(ana);
  TlsPresenceClient bo(address, 57400, fingerprint);
  ASSERT_EQ(bo.open("/ws?token=tok"), 101) << bo.error.message();
  const std::string bo_id = welcome_id(bo);
  ASSERT_FALSE(ana_id.empty());
  ASSERT_NE(ana_id, bo_id);

  bo.send(R"({"y":2,"x":1,"id":"fake","color":"#000","name":"N"})");
  const std::string stamped = R"({"color":")" + std::string(session::presence_color(bo_id)) + R"(","id":")" + bo_id +
                              R"(","name":"N","x":1,"y":2})";
  EXPECT_EQ(ana.read(), stamped);
  EXPECT_EQ(bo.read(), stamped);

  ASSERT_TRUE(session::stop_host_session(*slot));
  for (auto* peer : {&ana, &bo}) {
    EXPECT_EQ(peer->read(), std::nullopt);
    EXPECT_EQ(peer->close_code(), 1001);
  }
}

}  // namespace
}  // namespace tes::test
