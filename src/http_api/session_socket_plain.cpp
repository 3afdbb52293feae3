// Presence connections over plain TCP.
#include "http_api/session_socket.hpp"
#include "http_api/session_socket_peer.hpp"

namespace tes::http_api {

// The new peer is owned by its own pending handlers, which hold shared pointers to it, so nothing
// needs to be kept here after the return.
void session_socket_task(boost::asio::ip::tcp::socket socket, std::string head,
                         std::shared_ptr<PresenceChannel> channel) {
  detail::start_session_socket(std::move(socket), std::move(head), std::move(channel));
}

void PresenceUpgrade::take_plain(boost::asio::ip::tcp::socket socket, net::HandOver request) {
  session_socket_task(std::move(socket), std::move(request.bytes), channel_);
}

}  // namespace tes::http_api
