// Presence connections over the session's TLS.
#include <boost/beast/ssl.hpp>

#include "http_api/session_socket.hpp"
#include "http_api/session_socket_peer.hpp"
#include "net/tls_socket.hpp"

namespace tes::http_api {

// Only the stream type differs from plain TCP: the peer reaches the socket through the lowest
// layer for its options and for closing, so one template serves both.
void session_socket_task(net::TlsSocket socket, std::string head, std::shared_ptr<PresenceChannel> channel) {
  detail::start_session_socket(std::move(socket), std::move(head), std::move(channel));
}

void PresenceUpgrade::take_tls(net::TlsSocket socket, net::HandOver request) {
  session_socket_task(std::move(socket), std::move(request.bytes), channel_);
}

}  // namespace tes::http_api
