/*
 * Runs a blocking TLS client over a connect_ipv4 socket, with the handshake done in the
 * constructor. Reads and writes go through OpenSSL, and the first one that fails clears
 * connected_, after which send and read_more return false at once. HTTP/1.1 answers are parsed by
 * read_http1_answer, while channel() lends the same stream to an HTTP/2 client.
 */
#include "support/tls_client.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/http_client.hpp"
#include "tls/openssl_error.hpp"
#include "tls/tls_config.hpp"

namespace tes::test {

TlsClient::TlsClient(std::uint16_t port, const TlsConfig& config, std::string_view alpn)
    : TlsClient("127.0.0.1", port, config, alpn) {}

TlsClient::TlsClient(const std::string& address, std::uint16_t port, const TlsConfig& config, std::string_view alpn)
    : fd_(connect_ipv4(address, port)) {
  // OpenSSL writes to the socket with write(): a server that has closed must not kill the test.
  static const bool ignored = [] { return signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)ignored;
  if (fd_ < 0) {
    error_ = "connect failed";
    return;
  }
  ssl_ = SSL_new(config.get());
  SSL_set_fd(ssl_, fd_);
  // The list is in ALPN wire form, each name preceded by a length byte: "h2" is passed as the
  // bytes 2, 'h', '2'.
  if (!alpn.empty()) SSL_set_alpn_protos(ssl_, reinterpret_cast<const unsigned char*>(alpn.data()), alpn.size());
  connected_ = SSL_connect(ssl_) == 1;
  if (!connected_) error_ = pinned_failure_text(take_openssl_error("handshake failed"));
  ERR_clear_error();
}

// The certificate still belongs to the SSL object: the caller must not free it or use it after
// this client is gone.
X509* TlsClient::peer_certificate() const { return ssl_ ? SSL_get0_peer_certificate(ssl_) : nullptr; }

TlsClient::~TlsClient() {
  // SSL_free does not close a descriptor attached with SSL_set_fd, so that is done separately.
  if (ssl_) SSL_free(ssl_);
  if (fd_ >= 0) ::close(fd_);
}

// OpenSSL's name has no terminating zero, hence the explicit size. Without an agreed protocol the
// result is empty.
std::string TlsClient::protocol() const {
  const unsigned char* name = nullptr;
  unsigned int size = 0;
  if (ssl_) SSL_get0_alpn_selected(ssl_, &name, &size);
  return name ? std::string(reinterpret_cast<const char*>(name), size) : std::string();
}

bool TlsClient::send(std::string_view bytes) {
  if (!connected_) return false;
  while (!bytes.empty()) {
    int n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
    if (n <= 0) return connected_ = false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool TlsClient::read_more(std::string& into) {
  if (!connected_) return false;
  char chunk[16384];
  int n = SSL_read(ssl_, chunk, sizeof chunk);
  if (n <= 0) {
    ERR_clear_error();
    return connected_ = false;
  }
  into.append(chunk, static_cast<std::size_t>(n));
  return true;
}

bool TlsClient::closed_within(std::chrono::milliseconds wait, std::string* seen) {
  auto end = std::chrono::steady_clock::now() + wait;
  std::string got;
  while (connected_) {
    // Bytes OpenSSL has already decrypted no longer show on the socket, so poll could wait in vain
    // while they are there to read.
    if (SSL_pending(ssl_) == 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    }
    read_more(got);
  }
  if (seen) seen->append(got);
  return !connected_;
}

// True once the server's close_notify has been read, which a bare TCP close does not provide.
bool TlsClient::shut_down_cleanly() const { return ssl_ && (SSL_get_shutdown(ssl_) & SSL_RECEIVED_SHUTDOWN) != 0; }

// Both functions capture `this`, so the client must outlive the channel.
ByteChannel TlsClient::channel() {
  return {[this](std::string_view bytes) { return send(bytes); },
          [this](std::string& into) { return read_more(into); }};
}

// `port` only goes into the Host header; the connection is already made.
HttpAnswer TlsClient::http1(std::uint16_t port, const ClientRequest& request) {
  return send_raw(http1_bytes(port, request), request.method == "HEAD");
}

HttpAnswer TlsClient::send_raw(std::string_view bytes, bool head) {
  if (!send(bytes)) return {};
  bool keep = false;
  return read_http1_answer([this](std::string& into) { return read_more(into); }, buffer_, head, keep);
}

}  // namespace tes::test
