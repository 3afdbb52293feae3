// The LAN address: the outgoing IPv4 address with the session port.
#include <gtest/gtest.h>

#include <regex>

#include "net/lan_address.hpp"

namespace tes::test {
namespace {

TEST(LanAddress, AnswersADottedAddressWithTheSessionPort) {
  const std::string address = get_lan_address();
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(address, parts, std::regex(R"((\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3}):57400)")))
      << address;
  for (int i = 1; i <= 4; ++i) EXPECT_LE(std::stoi(parts[i]), 255);
  EXPECT_EQ(address, lan_ipv4() + ":57400");
}

TEST(LanAddress, TheLoopbackTargetGivesTheLoopbackAddress) {
  EXPECT_EQ(outgoing_ipv4_toward("127.0.0.1", 80), "127.0.0.1");
}

TEST(LanAddress, AFailingLookupGivesNothing) {
  // Broadcast without permission refuses the connect; a text that is no address never gets a socket.
  EXPECT_EQ(outgoing_ipv4_toward("255.255.255.255", 80), std::nullopt);
  EXPECT_EQ(outgoing_ipv4_toward("not an address", 80), std::nullopt);
  EXPECT_EQ(outgoing_ipv4_toward("::1", 80), std::nullopt);
}

}  // namespace
}  // namespace tes::test
