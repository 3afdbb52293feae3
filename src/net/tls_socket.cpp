#include "net/tls_socket.hpp"

#include <openssl/ssl.h>

#include "tls/openssl_error.hpp"
#include "util/panic.hpp"

namespace tes::net {

TlsSocket make_tls_socket(boost::asio::ip::tcp::socket socket, const TlsConfig& config) {
  SSL* ssl = SSL_new(config.get());
  if (!ssl) throw Panic("couldn't make a TLS connection: " + take_openssl_error("out of memory"));
  TlsSocket stream(std::move(socket), ssl);
  // Keep the record buffers between reads and writes instead of freeing them after each.
  SSL_clear_mode(ssl, SSL_MODE_RELEASE_BUFFERS);
  return stream;
}

}  // namespace tes::net
