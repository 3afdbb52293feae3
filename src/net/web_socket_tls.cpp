// WebSocket connections over the server's TLS: the server's side of an upgrade.
#include <memory>
#include <utility>

#include <boost/beast/ssl.hpp>

#include "net/upgrade.hpp"
#include "net/web_socket_core.hpp"

namespace tes::net {

void detail::WebSocketUpgrade::take_tls(TlsSocket socket, HandOver request) {
  std::make_shared<WebSocketOn<TlsSocket>>(std::move(socket), options_)
      ->accept(std::move(request.bytes), std::move(opened_));
}

}  // namespace tes::net
