// WebSocket connections over plain TCP: the server's side of an upgrade. What a turn of the
// loop writes goes out in one send (net/eager_socket.hpp).
#include <memory>
#include <utility>

#include "net/eager_socket.hpp"
#include "net/upgrade.hpp"
#include "net/web_socket.hpp"
#include "net/web_socket_core.hpp"

namespace tes::net {

std::shared_ptr<Upgrade> accept_web_socket(WebSocketOptions options, WebSocketOpened opened) {
  return std::make_shared<detail::WebSocketUpgrade>(options, std::move(opened));
}

void detail::WebSocketUpgrade::take_plain(boost::asio::ip::tcp::socket socket, HandOver request) {
  std::make_shared<WebSocketOn<EagerSocket>>(EagerSocket(std::move(socket)), options_)
      ->accept(std::move(request.bytes), std::move(opened_));
}

}  // namespace tes::net
