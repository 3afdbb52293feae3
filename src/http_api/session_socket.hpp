#pragma once
// The presence connections of a hosted session, one task per upgraded connection on its own
// event loop. Each transport has its own file, so that only one of them pays for TLS.
#include <memory>
#include <string>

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

}  // namespace tes::http_api
