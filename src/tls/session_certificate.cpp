/*
 * Makes a self-signed P-256 certificate for localhost and an optional further host, and returns it
 * with its private key and fingerprint. generate_session_certificate creates the key, fills the
 * certificate through the helpers, signs it and only then encodes it, as the signature covers the
 * fields set before. Failures come back as a Status or Result, and the Owned pointers free the
 * OpenSSL objects on those early returns.
 */
#include "tls/session_certificate.hpp"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tls/fingerprint.hpp"
#include "tls/openssl_error.hpp"
#include "util/result.hpp"

namespace tes {

namespace {

// The free function is part of the type, so an Owned pointer stores no deleter of its own.
template <auto Free>
struct Freer {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};
template <class T, auto Free>
using Owned = std::unique_ptr<T, Freer<Free>>;

constexpr const char* kCommonName = "Tessarin session";
// UTCTime for 1975, GeneralizedTime for 4096, as X.509 asks for dates before and after 2050.
constexpr const char* kNotBefore = "19750101000000Z";
constexpr const char* kNotAfter = "40960101000000Z";

bool is_ascii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// One subject alternative name: an IP address entry when the name reads as one, else a DNS name.
Result<GENERAL_NAME*> alt_name(const std::string& name) {
  Owned<GENERAL_NAME, GENERAL_NAME_free> entry(GENERAL_NAME_new());
  if (!entry) return fail(take_openssl_error("out of memory"));
  // GENERAL_NAME_set0_value takes the address over without copying it, so ip must not be freed
  // here; the DNS branch releases its string for the same reason.
  if (ASN1_OCTET_STRING* ip = a2i_IPADDRESS(name.c_str())) {
    GENERAL_NAME_set0_value(entry.get(), GEN_IPADD, ip);
    return entry.release();
  }
  // The failed address parse may have queued an error, which would otherwise show up as the reason
  // of a later failure.
  ERR_clear_error();
  // An IA5String holds 7-bit characters, so "bücher.example" is refused and has to come in its
  // ASCII form.
  if (name.empty() || !is_ascii(name) || name.find('\0') != std::string::npos)
    return fail("the name \"" + name + "\" is neither an IP address nor an ASCII DNS name");
  Owned<ASN1_IA5STRING, ASN1_IA5STRING_free> dns(ASN1_IA5STRING_new());
  if (!dns) return fail(take_openssl_error("out of memory"));
  TRY(openssl_check(ASN1_STRING_set(dns.get(), name.data(), static_cast<int>(name.size())), "DNS name"));
  GENERAL_NAME_set0_value(entry.get(), GEN_DNS, dns.release());
  return entry.release();
}

Status set_alt_names(X509* cert, const std::vector<std::string>& names) {
  Owned<GENERAL_NAMES, GENERAL_NAMES_free> list(GENERAL_NAMES_new());
  if (!list) return fail(take_openssl_error("out of memory"));
  for (const std::string& name : names) {
    GENERAL_NAME* entry = TRY(alt_name(name));
    // The list owns an entry once the push succeeds; until then it must be freed by hand.
    if (sk_GENERAL_NAME_push(list.get(), entry) <= 0) {
      GENERAL_NAME_free(entry);
      return fail(take_openssl_error("out of memory"));
    }
  }
  // The extension is encoded from the list, so the list can be freed on return. The 0 marks it as
  // not critical.
  return openssl_check(X509_add1_ext_i2d(cert, NID_subject_alt_name, list.get(), 0, X509V3_ADD_DEFAULT),
                       "subject alt names");
}

// The text is parsed into a temporary, then copied over the field that the getter returns. The
// parser picks UTCTime or GeneralizedTime by the year, and the copy takes the type along with the
// digits.
Status set_time(ASN1_TIME* (*field)(const X509*), X509* cert, const char* text) {
  Owned<ASN1_TIME, ASN1_TIME_free> time(ASN1_TIME_new());
  if (!time) return fail(take_openssl_error("out of memory"));
  TRY(openssl_check(ASN1_TIME_set_string_X509(time.get(), text), "validity"));
  return openssl_check(ASN1_STRING_copy(field(cert), time.get()), "validity");
}

Status set_random_serial(X509* cert) {
  Owned<BIGNUM, BN_free> serial(BN_new());
  if (!serial) return fail(take_openssl_error("out of memory"));
  // At most 63 bits leave the top bit of an eight-byte serial clear, so DER needs no ninth byte to
  // show it is not negative.
  TRY(openssl_check(BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY), "serial number"));
  // This call answers a pointer, which is mapped to the 1 or 0 that openssl_check expects.
  return openssl_check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) ? 1 : 0, "serial number");
}

// Encodes in two passes: a null output asks for the size, then the bytes are written through a
// cursor that the encoder moves. A size that differs between the passes counts as failure.
template <class T>
Result<std::vector<unsigned char>> to_der(const T* object, int (*encode)(const T*, unsigned char**)) {
  const int size = encode(object, nullptr);
  if (size <= 0) return fail(take_openssl_error("DER encoding failed"));
  std::vector<unsigned char> out(static_cast<std::size_t>(size));
  unsigned char* cursor = out.data();
  if (encode(object, &cursor) != size) return fail(take_openssl_error("DER encoding failed"));
  return out;
}

}  // namespace

Result<SessionIdentity> generate_session_certificate(const std::string& host) {
  std::vector<std::string> names{"localhost"};
  if (!host.empty()) names.push_back(host);

  Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
  if (!key) return fail(take_openssl_error("key generation failed"));

  Owned<X509, X509_free> cert(X509_new());
  if (!cert) return fail(take_openssl_error("out of memory"));
  TRY(openssl_check(X509_set_version(cert.get(), X509_VERSION_3), "version"));
  TRY(set_random_serial(cert.get()));
  X509_NAME* subject = X509_get_subject_name(cert.get());
  TRY(openssl_check(X509_NAME_add_entry_by_NID(subject, NID_commonName, MBSTRING_UTF8,
                                               reinterpret_cast<const unsigned char*>(kCommonName), -1, -1, 0),
                    "subject"));
  // Issuer and subject are the same name, as the certificate signs itself. The name is copied, so
  // the subject must be filled first.
  TRY(openssl_check(X509_set_issuer_name(cert.get(), subject), "issuer"));
  TRY(set_time(X509_getm_notBefore, cert.get(), kNotBefore));
  TRY(set_time(X509_getm_notAfter, cert.get(), kNotAfter));
  TRY(openssl_check(X509_set_pubkey(cert.get(), key.get()), "public key"));
  TRY(set_alt_names(cert.get(), names));
  // X509_sign answers the signature's size, not 1, so openssl_check does not fit here.
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return fail(take_openssl_error("signing failed"));

  SessionIdentity identity;
  identity.certificate = TRY(to_der<X509>(cert.get(), i2d_X509));
  // PKCS#8 stores the algorithm beside the key, a form that d2i_AutoPrivateKey in
  // session_server_config reads.
  Owned<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free> pkcs8(EVP_PKEY2PKCS8(key.get()));
  if (!pkcs8) return fail(take_openssl_error("PKCS#8 encoding failed"));
  identity.private_key = TRY(to_der<PKCS8_PRIV_KEY_INFO>(pkcs8.get(), i2d_PKCS8_PRIV_KEY_INFO));
  // Hashes the certificate's DER bytes, the same form that check_pinned_fingerprint hashes on the
  // guest's side.
  identity.fingerprint = sha256_fingerprint(identity.certificate);
  return identity;
}

}  // namespace tes
