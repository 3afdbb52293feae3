/*
 * Finds the machine's own IPv4 address by connecting a UDP socket and reading back the local
 * address the system gave it, then builds the session's address and dial target. A test address
 * from the environment, read afresh at each call, takes precedence over that lookup.
 */
#include "net/lan_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdlib>

#include <cstdint>
#include <optional>
#include <string>

#include "util/scope_exit.hpp"

namespace tes {

namespace {

// A fixed, routable public address; no packet is ever sent to it.
constexpr const char* kPublicProbeIp = "8.8.8.8";
constexpr std::uint16_t kPublicProbePort = 80;

// Expects ip in network byte order already, but port in host order.
sockaddr_in ipv4_address(in_addr_t ip, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ip;
  address.sin_port = htons(port);
  return address;
}

}  // namespace

std::optional<std::string> outgoing_ipv4_toward(const std::string& target_ip, std::uint16_t target_port) {
  in_addr target{};
  // Takes dotted IPv4 text only: a host name or an IPv6 address ends here.
  if (::inet_pton(AF_INET, target_ip.c_str(), &target) != 1) return std::nullopt;
  const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return std::nullopt;
  // Closes the socket on each return below, failed or not.
  ScopeExit close_sock([sock] { ::close(sock); });
  sockaddr_in any = ipv4_address(htonl(INADDR_ANY), 0);
  if (::bind(sock, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return std::nullopt;
  sockaddr_in remote = ipv4_address(target.s_addr, target_port);
  if (::connect(sock, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) return std::nullopt;
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
    return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return std::nullopt;
  return std::string(text);
}

std::string lan_ipv4() { return outgoing_ipv4_toward(kPublicProbeIp, kPublicProbePort).value_or("127.0.0.1"); }

std::optional<std::string> session_test_address() {
  const char* address = std::getenv(kSessionTestAddressVariable);
  // A variable that is set but empty counts as unset.
  if (!address || !*address) return std::nullopt;
  return std::string(address);
}

std::string session_lan_ipv4() { return session_test_address().value_or(lan_ipv4()); }

std::string get_lan_address() { return session_lan_ipv4() + ":" + std::to_string(kSessionPort); }

// The match is on the exact text, port included: a host given as localhost stays as it is even
// with a test address set.
std::string session_dial_host(std::string host) {
  const auto test = session_test_address();
  if (test && host == "127.0.0.1:" + std::to_string(kSessionPort)) return *test + ":" + std::to_string(kSessionPort);
  return host;
}

}  // namespace tes
