#pragma once
// The presence connections of a hosted session, one task per upgraded connection on its own
// event loop. Each transport has its own file, so that only one of them pays for TLS.
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/ip/tcp.hpp>

#include "http_api/presence_channel.hpp"
#include "net/upgrade.hpp"

namespace tes::http_api {

// Runs one presence connection on `socket`, whose opening handshake starts with `head` (the
// bytes read from it so far; empty when nothing was). Returns at once; the connection lives
// until its peer goes, it fails, it falls too far behind, or the channel closes.
void session_socket_task(boost::asio::ip::tcp::socket socket, std::string head,
                         std::shared_ptr<PresenceChannel> channel);
// The same over the session's TLS.
void session_socket_task(net::TlsSocket socket, std::string head, std::shared_ptr<PresenceChannel> channel);

// Takes an upgraded connection into the presence channel, whichever transport it came on;
// each transport's side is in that transport's file, so that this compiles without TLS.
class PresenceUpgrade : public net::Upgrade {
 public:
  explicit PresenceUpgrade(std::shared_ptr<PresenceChannel> channel) : channel_(std::move(channel)) {}
  void take_plain(boost::asio::ip::tcp::socket socket, net::HandOver request) override;
  void take_tls(net::TlsSocket socket, net::HandOver request) override;

 private:
  std::shared_ptr<PresenceChannel> channel_;
};

}  // namespace tes::http_api
