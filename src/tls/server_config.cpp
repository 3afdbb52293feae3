// The session server's TLS configuration, built from the session certificate.
#include <openssl/ssl.h>

#include <array>
#include <span>

#include "tls/openssl_error.hpp"
#include "tls/tls_config.hpp"
#include "util/result.hpp"

namespace tes {

namespace {

// ALPN protocols in the server's order of preference, in wire form.
constexpr std::array<unsigned char, 12> kServerProtocols = {2, 'h', '2', 8, 'h', 't', 't', 'p', '/', '1', '.', '1'};

int select_protocol(SSL*, const unsigned char** out, unsigned char* out_size, const unsigned char* offered,
                    unsigned int offered_size, void*) {
  unsigned char* chosen = nullptr;
  // The server's list is passed first, so its order decides: a client offering http/1.1 before h2
  // still gets h2.
  const int found =
      SSL_select_next_proto(&chosen, out_size, kServerProtocols.data(), kServerProtocols.size(), offered, offered_size);
  // Without a common protocol chosen may still be set to a fallback, so the answer has to be
  // tested. NOACK lets the handshake go on without ALPN.
  if (found != OPENSSL_NPN_NEGOTIATED) return SSL_TLSEXT_ERR_NOACK;
  *out = chosen;
  return SSL_TLSEXT_ERR_OK;
}

}  // namespace

// Both inputs are DER. The context keeps its own parsed objects, so the spans need to live only
// during the call.
Result<TlsConfig> session_server_config(std::span<const unsigned char> certificate,
                                        std::span<const unsigned char> private_key) {
  TlsConfig config(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
  if (!config) return fail(take_openssl_error("couldn't make a TLS context"));
  SSL_CTX* ctx = config.get();
  TRY(openssl_check(SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION), "TLS versions"));
  TRY(openssl_check(SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION), "TLS versions"));
  TRY(openssl_check(SSL_CTX_use_certificate_ASN1(ctx, static_cast<int>(certificate.size()), certificate.data()),
                    "invalid certificate"));
  // The decoder works out the key type itself and moves the pointer past what it read, hence the
  // separate cursor.
  const unsigned char* cursor = private_key.data();
  EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(private_key.size()));
  if (!key) return fail(take_openssl_error("invalid private key"));
  const int used = SSL_CTX_use_PrivateKey(ctx, key);
  // The context holds its own reference by now, so this one is dropped in either case. The answer
  // is checked afterwards, because an early return from TRY would leak the key.
  EVP_PKEY_free(key);
  TRY(openssl_check(used, "invalid private key"));
  // Reports a mismatched pair here instead of leaving it to a handshake.
  TRY(openssl_check(SSL_CTX_check_private_key(ctx), "the private key does not match the certificate"));
  // Clients are not asked for a certificate.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_alpn_select_cb(ctx, select_protocol, nullptr);
  return config;
}

}  // namespace tes
