#pragma once
// TLS configurations of a hosted session and of the guests that reach it.
#include <openssl/types.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tes {

// An OpenSSL context shared by every connection made with it; immutable once built.
using TlsConfig = std::shared_ptr<SSL_CTX>;

// The session server's configuration: the session certificate alone as its chain with its
// PKCS#8 key, TLS 1.3 and 1.2, no client certificate, ALPN choosing "h2" before "http/1.1"
// (no protocol agreed when the client offers neither).
Result<TlsConfig> session_server_config(std::span<const unsigned char> certificate,
                                        std::span<const unsigned char> private_key);

// A client configuration that trusts exactly one server certificate: the one whose
// sha256_fingerprint equals the fingerprint, lower-cased. No chain, name or date is checked;
// the server's handshake signature still is, so the peer must hold the certificate's key.
TlsConfig pinned_client_config(std::string_view fingerprint);

// The message for a failed pinned handshake: the library's "certificate verify failed"
// becomes "session cert fingerprint mismatch"; any other text is kept.
std::string pinned_failure_text(std::string text);

// Names the host in the client's hello (SNI) when it is a DNS name; an IP address is not sent.
Status set_server_name(SSL* ssl, const std::string& host);

}  // namespace tes
