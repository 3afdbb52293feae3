// The LAN address: the outgoing IPv4 address with the session port.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <utility>

#include "net/lan_address.hpp"

namespace tes::test {
namespace {

TEST(LanAddress, AnswersADottedAddressWithTheSessionPort) {
  const std::string address = get_lan_address();
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(address, parts, std::regex(R"((\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3}):57400)")))
      << address;
  // The pattern also accepts numbers such as 999, so each of the four parts is checked against
  // 255.
  for (int i = 1; i <= 4; ++i) EXPECT_LE(std::stoi(parts[i]), 255);
  EXPECT_EQ(address, lan_ipv4() + ":57400");
}

// The system picks the source address by the route to the target, and the route to loopback starts
// at loopback.
TEST(LanAddress, TheLoopbackTargetGivesTheLoopbackAddress) {
  EXPECT_EQ(outgoing_ipv4_toward("127.0.0.1", 80), "127.0.0.1");
}

TEST(LanAddress, AFailingLookupGivesNothing) {
  // Broadcast without permission refuses the connect; a text that is no address never gets a socket.
  EXPECT_EQ(outgoing_ipv4_toward("255.255.255.255", 80), std::nullopt);
  EXPECT_EQ(outgoing_ipv4_toward("not an address", 80), std::nullopt);
  // This is a valid address, but an IPv6 one, and the lookup takes IPv4 only.
  EXPECT_EQ(outgoing_ipv4_toward("::1", 80), std::nullopt);
}

TEST(LanAddress, TheTestAddressIsTheSessionsAddressAndTheOwnServersDial) {
  ::setenv(kSessionTestAddressVariable, "127.79.0.1", 1);
  EXPECT_EQ(get_lan_address(), "127.79.0.1:57400");
  // Only loopback with the session port is redirected. Another port on loopback and another host
  // with the session port are dialled as asked.
  const std::pair<std::string, std::string> dials[] = {
      {"127.0.0.1:57400", "127.79.0.1:57400"},
      {"127.0.0.1:57401", "127.0.0.1:57401"},
      {"10.0.0.2:57400", "10.0.0.2:57400"},
  };
  for (const auto& [asked, dialled] : dials) EXPECT_EQ(session_dial_host(asked), dialled) << asked;
  ::unsetenv(kSessionTestAddressVariable);
  // The variable is read on each call and not remembered, so removing it brings back the ordinary
  // address at once.
  EXPECT_EQ(session_dial_host("127.0.0.1:57400"), "127.0.0.1:57400");
  EXPECT_EQ(get_lan_address(), lan_ipv4() + ":57400");
}

}  // namespace
}  // namespace tes::test
