// WebSocket connections dialled over TLS: the client's side. The frames a turn of the loop
// writes are sealed together, in as few TLS records as they fill (net/flat_writes.hpp), and go
// out in one send (net/eager_socket.hpp).
#include <memory>
#include <string>
#include <utility>

#include <boost/beast/ssl.hpp>

#include "net/eager_socket.hpp"
#include "net/flat_writes.hpp"
#include "net/tls_dial.hpp"
#include "net/web_socket.hpp"
#include "net/web_socket_core.hpp"
#include "tls/tls_config.hpp"
#include "util/result.hpp"

namespace tes::net {

void dial_web_socket(WebSocket& beside, WebSocketAddress address, TlsConfig tls, WebSocketOptions options,
                     WebSocketOpened done) {
  auto loop = static_cast<detail::WebSocketCore&>(beside).loop();
  // Taken before the address moves into the callback.
  std::string host = std::move(address.host);
  std::string port = std::move(address.port);
  dial_tls_eager(loop, std::move(host), std::move(port), std::move(tls),
                 [address = std::move(address), options,
                  done = std::move(done)](Result<std::unique_ptr<EagerTlsSocket>> dialled) mutable {
                   if (!dialled) return done(nullptr);
                   std::make_shared<detail::WebSocketOn<FlatWrites<EagerTlsSocket>>>(
                       FlatWrites<EagerTlsSocket>(std::move(**dialled)), options)
                       ->handshake(std::move(address.authority), std::move(address.target), std::move(done));
                 });
}

}  // namespace tes::net
