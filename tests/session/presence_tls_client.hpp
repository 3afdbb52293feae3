#pragma once
// A blocking WebSocket client of the presence socket for tests, over TLS pinned to the
// session certificate's fingerprint.
#include <cstdint>
#include <string>
#include <string_view>

#include <openssl/ssl.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include "net/tls_socket.hpp"
#include "presence/presence_client.hpp"
#include "tls/tls_config.hpp"

namespace tes::test {

class TlsPresenceClient : public WsPeer<net::TlsSocket> {
 public:
  // Connects to address:port and shakes hands with a server holding the certificate of
  // `fingerprint`, offering HTTP/1.1 alone.
  TlsPresenceClient(const std::string& address, std::uint16_t port, std::string_view fingerprint)
      : WsPeer([&](boost::asio::io_context& io) {
          boost::asio::ip::tcp::socket socket(io);
          socket.connect({boost::asio::ip::make_address(address), port});
          socket.set_option(boost::asio::ip::tcp::no_delay(true));
          return net::make_tls_socket(std::move(socket), pinned_client_config(fingerprint));
        }) {
    static constexpr unsigned char kHttp1[] = {8, 'h', 't', 't', 'p', '/', '1', '.', '1'};
    SSL_set_alpn_protos(ws_.next_layer().native_handle(), kHttp1, sizeof kHttp1);
    ws_.next_layer().handshake(boost::asio::ssl::stream_base::client);
  }

  // Opens `target`; the server's answer to the opening handshake, `error` set when it declined.
  int open(const std::string& target) {
    ws::response_type answer;
    ws_.handshake(answer, "localhost", target, error);
    return static_cast<int>(answer.result_int());
  }
};

}  // namespace tes::test
