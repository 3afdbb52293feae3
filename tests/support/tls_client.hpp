#pragma once
// A blocking TLS client on 127.0.0.1 for tests, trusting the server by a client configuration
// such as pinned_client_config; HTTP/1.1 and HTTP/2 clients speak over its byte channel.
#include <openssl/x509.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/http_client.hpp"
#include "tls/tls_config.hpp"

namespace tes::test {

// ALPN offers in wire form.
inline const std::string kAlpnH2("\x02h2", 3);
inline const std::string kAlpnHttp1("\x08http/1.1", 9);

class TlsClient {
 public:
  // Connects and runs the handshake, offering `alpn` (wire form; empty offers nothing).
  TlsClient(std::uint16_t port, const TlsConfig& config, std::string_view alpn = {});
  // The same towards another IPv4 address of this machine.
  TlsClient(const std::string& address, std::uint16_t port, const TlsConfig& config, std::string_view alpn = {});
  ~TlsClient();
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;

  bool connected() const { return connected_; }
  // Why the connection or its handshake failed, in the pinned client's words.
  const std::string& error() const { return error_; }
  // The certificate the server presented (owned by the client), or null.
  X509* peer_certificate() const;
  // The protocol agreed by ALPN, empty when none.
  std::string protocol() const;
  bool send(std::string_view bytes);
  // Appends what arrives next; false at the end of the connection or after 10 s.
  bool read_more(std::string& into);
  // Reads until the server ends the connection; false when it is still open after `wait`.
  bool closed_within(std::chrono::milliseconds wait, std::string* seen = nullptr);
  // The server has sent TLS's close_notify (an orderly end, not a dropped connection).
  bool shut_down_cleanly() const;
  ByteChannel channel();

  // One HTTP/1.1 request on this connection; the answer, status 0 when none came.
  HttpAnswer http1(std::uint16_t port, const ClientRequest& request);
  // Sends these bytes and reads one HTTP/1.1 answer.
  HttpAnswer send_raw(std::string_view bytes, bool head = false);

 private:
  int fd_ = -1;
  SSL* ssl_ = nullptr;
  bool connected_ = false;
  std::string error_;
  std::string buffer_;  // HTTP/1.1 bytes read past the last answer
};

}  // namespace tes::test
