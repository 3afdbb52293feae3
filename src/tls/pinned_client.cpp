// The guest side's TLS configuration: trust by certificate fingerprint alone.
#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tls/fingerprint.hpp"
#include "tls/openssl_error.hpp"
#include "tls/tls_config.hpp"
#include "util/panic.hpp"
#include "util/result.hpp"
#include "util/unicode.hpp"

namespace tes {

namespace {

// What a pinned context trusts, kept with the context and freed with it.
struct PinnedCertVerifier {
  // Kept in lower case, because it is compared as text with the lower-case digits of
  // sha256_fingerprint.
  std::string expected_fp;
};

// OpenSSL calls this when a context is freed. For a context that never filled the slot data is
// null, which delete accepts.
void free_verifier(void*, void* data, CRYPTO_EX_DATA*, int, long, void*) {
  delete static_cast<PinnedCertVerifier*>(data);
}

// The function-local static registers the index once for the whole process, even when threads race
// to the first call.
int verifier_slot() {
  static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, free_verifier);
  return slot;
}

// Replaces the chain check: only the leaf's fingerprint counts.
int check_pinned_fingerprint(X509_STORE_CTX* store, void* arg) {
  const auto* verifier = static_cast<const PinnedCertVerifier*>(arg);
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  // With a null output i2d_X509 only reports the encoded size. A missing leaf or a failed encoding
  // ends in the rejection below.
  const int size = leaf ? i2d_X509(leaf, nullptr) : 0;
  if (size > 0) {
    std::vector<unsigned char> der(static_cast<std::size_t>(size));
    // i2d_X509 moves the pointer it is given past the written bytes, so it gets a separate cursor.
    unsigned char* cursor = der.data();
    if (i2d_X509(leaf, &cursor) == size && sha256_fingerprint(der) == verifier->expected_fp) {
      X509_STORE_CTX_set_error(store, X509_V_OK);
      return 1;
    }
  }
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  return 0;
}

}  // namespace

TlsConfig pinned_client_config(std::string_view fingerprint) {
  TlsConfig config(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  if (!config) throw Panic("couldn't make a TLS context: " + take_openssl_error("out of memory"));
  SSL_CTX* ctx = config.get();
  if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION) != 1)
    throw Panic("TLS versions: " + take_openssl_error("refused"));
  auto* verifier = new PinnedCertVerifier{unicode_to_lower(fingerprint)};
  // The context owns the verifier only once this succeeds, after which free_verifier deletes it;
  // on failure it must be deleted here.
  if (SSL_CTX_set_ex_data(ctx, verifier_slot(), verifier) != 1) {
    delete verifier;
    throw Panic("couldn't keep the pinned fingerprint");
  }
  // On a client, SSL_VERIFY_PEER is what lets a 0 from the callback end the handshake; with
  // SSL_VERIFY_NONE it would carry on.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(ctx, check_pinned_fingerprint, verifier);
  return config;
}

// With a pinned context this OpenSSL reason stems from check_pinned_fingerprint, so it is reworded
// as a mismatch; other texts pass unchanged.
std::string pinned_failure_text(std::string text) {
  if (text.find("certificate verify failed") != std::string::npos) return "session cert fingerprint mismatch";
  return text;
}

// The TLS server name extension carries DNS names, not addresses, so an IPv4 or IPv6 literal
// succeeds with nothing set. Sixteen bytes hold the larger of the two, IPv6.
Status set_server_name(SSL* ssl, const std::string& host) {
  unsigned char address[16];
  if (inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1) return {};
  if (SSL_set_tlsext_host_name(ssl, host.c_str()) != 1) return fail(take_openssl_error("invalid server name"));
  return {};
}

}  // namespace tes
