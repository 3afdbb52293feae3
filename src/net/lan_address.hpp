#pragma once
// The machine's outgoing IPv4 address, the one other machines on the network reach it by.
#include <cstdint>
#include <optional>
#include <string>

namespace tes {

// The port of a hosted session.
inline constexpr std::uint16_t kSessionPort = 57400;

// Tests host on a loopback address instead: with this variable set to an IPv4 address, the
// session binds that address (not 0.0.0.0) and its certificate names it as the LAN address.
inline constexpr const char* kSessionTestAddressVariable = "TESSARIN_SESSION_TEST_ADDRESS";

// The test-only loopback address, or none.
std::optional<std::string> session_test_address();

// The local address of a UDP socket bound to 0.0.0.0:0 and connected towards the target;
// connecting a UDP socket sends nothing, it only makes the system choose the outgoing
// interface. Nothing when a step fails.
std::optional<std::string> outgoing_ipv4_toward(const std::string& target_ip, std::uint16_t target_port);

// The outgoing IPv4 address towards the public internet, or "127.0.0.1" when it cannot be found.
std::string lan_ipv4();

// The address a hosted session is reached by: the test address when set, else `lan_ipv4`.
std::string session_lan_ipv4();

// That address with the session port: "192.168.1.20:57400", "127.0.0.1:57400" when unknown.
std::string get_lan_address();

// Where a bridge dials for a host address. A host's own bridge asks for "127.0.0.1:57400";
// a session on the test address serves there only, so that one address is turned into it.
std::string session_dial_host(std::string host);

}  // namespace tes
