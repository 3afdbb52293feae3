#pragma once
// WebSocket connections, free of the transport library: the server's side of an HTTP/1.1
// upgrade, and a client's side dialled over TLS. Whole messages in and out, each connection's
// work on its own event loop (its callbacks run there, one at a time).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tls/tls_config.hpp"

namespace tes::net {

class Upgrade;  // net/upgrade.hpp

namespace detail {
class WebSocketCore;
}  // namespace detail

struct WebSocketOptions {
  // A longer message ends the connection.
  std::size_t message_limit = 64uz * 1024 * 1024;
  // A longer single frame ends the connection, whatever the message may still take.
  std::size_t frame_limit = std::numeric_limits<std::size_t>::max();
  // A longer message is dropped as it arrives, without keeping its bytes, and received marked
  // `dropped`.
  std::size_t keep_limit = std::numeric_limits<std::size_t>::max();
  // Every message goes out at once instead of waiting to be joined with the next.
  bool no_delay = false;
  // A server's time limits: the opening handshake within 30 s, and a connection that has been
  // silent for 5 minutes is closed.
  bool server_timeouts = false;
};

struct WsMessage {
  bool text = true;
  // Longer than the keep limit: `data` is empty.
  bool dropped = false;
  // Valid until the next `receive`.
  std::string_view data;
};

enum class CloseCode : std::uint16_t { normal = 1000, going_away = 1001, try_again_later = 1013 };

class WebSocket {
 public:
  using Received = std::move_only_function<void(std::optional<WsMessage>)>;
  using Sent = std::move_only_function<void(bool ok)>;
  virtual ~WebSocket() = default;

  // Reads the next whole message; nothing when the peer has closed or the connection failed.
  // Pings are answered and a peer's close returned below, never received. One receive at a
  // time; the message's bytes are the connection's until the next.
  virtual void receive(Received done) = 0;
  // Sends one message whole; `data` stays as it is until `done`, which gets false when the
  // send failed. One send at a time.
  virtual void send(bool text, std::string_view data, Sent done) = 0;
  // Sends a close frame once the send under way (if any) is done, then closes the connection;
  // when that send is not done within 10 s, the connection closes without the frame. Later
  // sends fail.
  virtual void close(CloseCode code) = 0;
  // Closes the connection at once, without a close frame; what is under way fails.
  virtual void drop() = 0;
  // Runs `job` on the connection's event loop; may be called from any thread.
  virtual void post(std::move_only_function<void()> job) = 0;

 private:
  friend class detail::WebSocketCore;
  WebSocket() = default;
};

using WebSocketOpened = std::move_only_function<void(std::shared_ptr<WebSocket>)>;

// A taker of an HTTP/1.1 upgrade (HttpResponse::upgrade), plain or TLS: answers the client's
// opening handshake with 101 (no subprotocol) and hands `opened` the socket, on its loop. A
// handshake that fails drops the connection, and `opened` is not called.
std::shared_ptr<Upgrade> accept_web_socket(WebSocketOptions options, WebSocketOpened opened);

// Where a client socket goes.
struct WebSocketAddress {
  std::string host;       // to resolve; an IPv6 address without its brackets
  std::string port;       // the TCP port
  std::string authority;  // the Host header
  std::string target;     // the path and query of the opening request
};

// Dials `address` over TLS with `tls` (which decides which certificates are trusted), offering
// ALPN "http/1.1" alone and naming the host (SNI) when it is a DNS name, then makes the opening
// handshake with no header of its own. Runs on the loop of `beside`, so that both sockets'
// callbacks take turns; `done` is called there once, with nothing on any failure.
void dial_web_socket(WebSocket& beside, WebSocketAddress address, TlsConfig tls, WebSocketOptions options,
                     WebSocketOpened done);

}  // namespace tes::net
