#include "net/lan_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tes {

namespace {

// A fixed, routable public address; no packet is ever sent to it.
constexpr const char* kPublicProbeIp = "8.8.8.8";
constexpr std::uint16_t kPublicProbePort = 80;

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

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
  if (::inet_pton(AF_INET, target_ip.c_str(), &target) != 1) return std::nullopt;
  Socket sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (sock.fd() < 0) return std::nullopt;
  sockaddr_in any = ipv4_address(htonl(INADDR_ANY), 0);
  if (::bind(sock.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return std::nullopt;
  sockaddr_in remote = ipv4_address(target.s_addr, target_port);
  if (::connect(sock.fd(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) return std::nullopt;
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(sock.fd(), reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
    return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return std::nullopt;
  return std::string(text);
}

std::string lan_ipv4() {
  return outgoing_ipv4_toward(kPublicProbeIp, kPublicProbePort).value_or("127.0.0.1");
}

std::string get_lan_address() { return lan_ipv4() + ":" + std::to_string(kSessionPort); }

}  // namespace tes
