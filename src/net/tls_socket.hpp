#pragma once
// A TLS stream over a TCP socket, made from a shared TLS configuration (server or client).
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>

#include "net/upgrade.hpp"
#include "tls/tls_config.hpp"

namespace tes::net {

// A new TLS stream over `socket` using `config`; the handshake is still to be done.
TlsSocket make_tls_socket(boost::asio::ip::tcp::socket socket, const TlsConfig& config);

}  // namespace tes::net
