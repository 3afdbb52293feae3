// The presence socket of a hosted session over its TLS: the token before any upgrade, the
// welcome and stamped messages between two peers, a stop that closes the sockets, and a
// flooding peer that loses only its own connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "guest_bridge/bridge_slot.hpp"
#include "guest_bridge/guest_bridge.hpp"
#include "presence/presence_client.hpp"
#include "session/host_session.hpp"
#include "session/presence_messages.hpp"
#include "session/presence_tls_client.hpp"
#include "session/session_fixture.hpp"

namespace tes::test {
namespace {

// The welcome's id.
template <class Peer>
std::string welcome_id(Peer& peer) {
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

// The tag of a stamped text from `id`, or nothing.
std::optional<std::string> tag_from(const std::string& text, const std::string& id) {
  static const std::regex pattern(R"re(\{"color":"#[0-9a-f]{6}","id":"([0-9a-f-]{36})","tag":"([^"]*)"\})re");
  std::smatch m;
  if (!std::regex_match(text, m, pattern) || m[1] != id) return std::nullopt;
  return m[2];
}

// The host's page joins through its own bridge, a guest directly over TLS; a second guest
// sends 8 KB texts as fast as it can. The host sends its pointer every 45 ms throughout.
TEST_F(SessionTest, APresenceFloodCutsOnlyTheFloodingPeerWhileTheOthersKeepHearingTheHost) {
  host_ok("read-only");
  BridgeSlot bridge;
  auto base = start_guest_bridge(bridge, address + ":57400", fingerprint);
  ASSERT_TRUE(base) << base.error();
  PresenceClient host(static_cast<std::uint16_t>(std::stoi(base->substr(base->rfind(':') + 1))), "/ws?token=tok");
  const std::string host_id = welcome_id(host);
  TlsPresenceClient guest(address, 57400, fingerprint);
  ASSERT_EQ(guest.open("/ws?token=tok"), 101) << guest.error.message();
  welcome_id(guest);
  TlsPresenceClient flooder(address, 57400, fingerprint);
  ASSERT_EQ(flooder.open("/ws?token=tok"), 101) << flooder.error.message();
  welcome_id(flooder);
  ASSERT_FALSE(host_id.empty());

  using Clock = std::chrono::steady_clock;
  constexpr int kPointerMessages = 60;  // about 4 s
  std::vector<Clock::time_point> heard;
  std::thread listening([&] {
    while (auto text = guest.read())
      if (auto tag = tag_from(*text, host_id)) {
        heard.push_back(Clock::now());
        if (*tag == "end") return;
      }
  });
  std::atomic<bool> stop_flood{false}, flood_cut{false};
  std::atomic<long> flooded{0};
  std::thread flooding([&] {
    const std::string text = R"({"p":")" + std::string(8000, 'f') + R"("})";
    try {
      while (!stop_flood) {
        flooder.send(text);
        ++flooded;
      }
    } catch (const std::exception&) {
      flood_cut = !stop_flood;
    }
  });

  // Each pointer message waits for its own stamped copy, so the host reads everything sent to it.
  bool host_open = true;
  auto send_and_see = [&](const std::string& tag) {
    host.send(R"({"tag":")" + tag + R"("})");
    while (auto text = host.read())
      if (tag_from(*text, host_id) == tag) return true;
    return false;
  };
  for (int i = 0; i < kPointerMessages && host_open; ++i) {
    host_open = send_and_see("p" + std::to_string(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(45));
  }
  if (host_open) host_open = send_and_see("end");
  EXPECT_TRUE(host_open) << host.error.message();
  if (!host_open) guest.cut();
  listening.join();
  stop_flood = true;
  flooder.cut();
  flooding.join();

  EXPECT_TRUE(flood_cut) << flooded << " texts sent";
  EXPECT_EQ(heard.size(), std::size_t{kPointerMessages + 1}) << guest.error.message();
  Clock::duration longest{};
  for (std::size_t i = 1; i < heard.size(); ++i) longest = std::max(longest, heard[i] - heard[i - 1]);
  EXPECT_LT(longest, std::chrono::milliseconds(1000));
  EXPECT_TRUE(stop_guest_bridge(bridge));
}

}  // namespace
}  // namespace tes::test
