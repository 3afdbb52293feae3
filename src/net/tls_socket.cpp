#include "net/tls_socket.hpp"

#include <openssl/ssl.h>

#include <utility>

#include "net/eager_socket.hpp"
#include "net/upgrade.hpp"
#include "tls/openssl_error.hpp"
#include "tls/tls_config.hpp"
#include "util/panic.hpp"

namespace tes::net {
namespace {

// A TLS stream over `socket`, its next layer made from the socket.
template <class Stream>
Stream make_stream(boost::asio::ip::tcp::socket socket, const TlsConfig& config) {
  SSL* ssl = SSL_new(config.get());
  if (!ssl) throw Panic("couldn't make a TLS connection: " + take_openssl_error("out of memory"));
  Stream stream(std::move(socket), ssl);
  // Keep the record buffers between reads and writes instead of freeing them after each.
  SSL_clear_mode(ssl, SSL_MODE_RELEASE_BUFFERS);
  return stream;
}

}  // namespace

TlsSocket make_tls_socket(boost::asio::ip::tcp::socket socket, const TlsConfig& config) {
  return make_stream<TlsSocket>(std::move(socket), config);
}

EagerTlsSocket make_eager_tls_socket(boost::asio::ip::tcp::socket socket, const TlsConfig& config) {
  return make_stream<EagerTlsSocket>(std::move(socket), config);
}

}  // namespace tes::net
