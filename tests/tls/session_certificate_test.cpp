/*
 * Checks generated session certificates by parsing them again with OpenSSL and comparing names,
 * validity, signature, key and fingerprint with what the library itself reports. A small owner
 * type decodes the DER bytes, and a print helper turns OpenSSL's output into strings that can be
 * compared. Further tests cover how the host decides the alternative names, that two runs share no
 * key material, and the fingerprint function on known digests.
 */
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <cstddef>
#include <regex>
#include <string>
#include <vector>

#include "tls/fingerprint.hpp"
#include "tls/session_certificate.hpp"

namespace {

// What OpenSSL prints for a value it knows how to print.
template <class Print>
std::string printed(Print print) {
  BIO* out = BIO_new(BIO_s_mem());
  print(out);
  char* data = nullptr;
  // This yields a pointer into the BIO's own buffer, without a terminator, so the text is copied
  // by length before the BIO is freed.
  const long size = BIO_get_mem_data(out, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(out);
  return text;
}

// Owns the decoded certificate. The pointer is null when the bytes do not parse, which the
// destructor tolerates.
struct ParsedCert {
  X509* cert;
  explicit ParsedCert(const std::vector<unsigned char>& der) {
    // d2i_X509 advances the pointer it is given, so it gets a separate cursor.
    const unsigned char* cursor = der.data();
    cert = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
  }
  ~ParsedCert() { X509_free(cert); }
  std::string alt_names() const {
    // Starting at -1 searches from the first extension; a negative result means there is none of
    // that kind.
    const int at = X509_get_ext_by_NID(cert, NID_subject_alt_name, -1);
    if (at < 0) return "";
    return printed([&](BIO* out) { X509V3_EXT_print(out, X509_get_ext(cert, at), 0, 0); });
  }
};

TEST(SessionCertificate, IsSelfSignedP256WithTheNamesAndValidity) {
  const auto identity = tes::generate_session_certificate("127.0.0.1");
  ASSERT_TRUE(identity) << identity.error();
  ParsedCert parsed(identity->certificate);
  ASSERT_NE(parsed.cert, nullptr);
  X509* cert = parsed.cert;

  // The get0 call lends the key, which stays owned by the certificate and must not be freed here.
  EVP_PKEY* key = X509_get0_pubkey(cert);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(EVP_PKEY_get_base_id(key), EVP_PKEY_EC);
  char group[64] = {};
  ASSERT_EQ(EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, nullptr), 1);
  EXPECT_STREQ(group, "prime256v1");
  EXPECT_EQ(X509_get_signature_nid(cert), NID_ecdsa_with_SHA256);
  // Equal subject and issuer alone would not prove self-signing; the next check verifies the
  // signature with the certificate's own key.
  EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(cert), X509_get_issuer_name(cert)), 0);
  EXPECT_EQ(X509_verify(cert, key), 1);
  EXPECT_EQ(X509_get_version(cert), X509_VERSION_3);

  EXPECT_EQ(parsed.alt_names(), "DNS:localhost, IP Address:127.0.0.1");
  const ASN1_TIME* from = X509_get0_notBefore(cert);
  const ASN1_TIME* until = X509_get0_notAfter(cert);
  // UTCTime can only express years up to 2049, so the start in 1975 uses it while the end in 4096
  // needs GeneralizedTime.
  EXPECT_EQ(ASN1_STRING_type(from), V_ASN1_UTCTIME);
  EXPECT_EQ(ASN1_STRING_type(until), V_ASN1_GENERALIZEDTIME);
  EXPECT_EQ(printed([&](BIO* out) { ASN1_TIME_print(out, from); }), "Jan  1 00:00:00 1975 GMT");
  EXPECT_EQ(printed([&](BIO* out) { ASN1_TIME_print(out, until); }), "Jan  1 00:00:00 4096 GMT");
  // No key usage, extended key usage or CA marking.
  EXPECT_LT(X509_get_ext_by_NID(cert, NID_key_usage, -1), 0);
  EXPECT_LT(X509_get_ext_by_NID(cert, NID_ext_key_usage, -1), 0);
  EXPECT_LT(X509_get_ext_by_NID(cert, NID_basic_constraints, -1), 0);

  // The key is a PKCS#8 PrivateKeyInfo of the certificate's key pair.
  const unsigned char* cursor = identity->private_key.data();
  PKCS8_PRIV_KEY_INFO* info =
      d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, static_cast<long>(identity->private_key.size()));
  ASSERT_NE(info, nullptr);
  // The decoder must have consumed all the bytes, so nothing may trail the key structure.
  EXPECT_EQ(cursor, identity->private_key.data() + identity->private_key.size());
  EVP_PKEY* private_key = EVP_PKCS82PKEY(info);
  ASSERT_NE(private_key, nullptr);
  EXPECT_EQ(X509_check_private_key(cert, private_key), 1);
  EVP_PKEY_free(private_key);
  PKCS8_PRIV_KEY_INFO_free(info);

  // The fingerprint is the certificate's own SHA-256 digest, as OpenSSL computes it.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  ASSERT_EQ(X509_digest(cert, EVP_sha256(), digest, &size), 1);
  // Two digits per byte and a terminator, sized for the largest digest OpenSSL supports. SHA-256
  // fills 64 digits of it.
  char hex[2 * EVP_MAX_MD_SIZE + 1] = {};
  // The '\0' separator asks for digits without anything between them. OpenSSL writes capitals,
  // hence the lowering below.
  ASSERT_EQ(OPENSSL_buf2hexstr_ex(hex, sizeof hex, nullptr, digest, size, '\0'), 1);
  std::string expected(hex);
  for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(identity->fingerprint, expected);
  EXPECT_TRUE(std::regex_match(identity->fingerprint, std::regex("[0-9a-f]{64}")));
}

// localhost is named in every accepted case and comes first. An empty host adds nothing, an
// address becomes an IP entry, an ASCII name a DNS entry, and a name with non-ASCII bytes is
// refused. The IPv6 row shows OpenSSL's expanded spelling of fe80::1.
TEST(SessionCertificate, NamesTheHostByItsKind) {
  struct Case {
    const char* host;
    const char* alt_names;  // empty: refused
  } cases[] = {
      {"", "DNS:localhost"},
      {"192.168.1.20", "DNS:localhost, IP Address:192.168.1.20"},
      {"fe80::1", "DNS:localhost, IP Address:FE80:0:0:0:0:0:0:1"},
      {"host.lan", "DNS:localhost, DNS:host.lan"},
      {"h\xc3\xb4te", ""},
  };
  for (const auto& c : cases) {
    const auto identity = tes::generate_session_certificate(c.host);
    if (!*c.alt_names) {
      ASSERT_FALSE(identity) << c.host;
      EXPECT_NE(identity.error().find("neither an IP address nor an ASCII DNS name"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(identity) << c.host << ": " << identity.error();
    // The temporary owner lives until the end of the whole statement, so the certificate is still
    // there while its names are read.
    EXPECT_EQ(ParsedCert(identity->certificate).alt_names(), c.alt_names) << c.host;
  }
}

TEST(SessionCertificate, EachSessionHasItsOwnKeyAndCertificate) {
  // The same host is used twice, so the differences below must come from the generation itself and
  // not from the input.
  const auto first = tes::generate_session_certificate("127.0.0.1");
  const auto second = tes::generate_session_certificate("127.0.0.1");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->private_key, second->private_key);
  EXPECT_NE(first->certificate, second->certificate);
  EXPECT_NE(first->fingerprint, second->fingerprint);
}

TEST(Fingerprint, IsTheSha256DigestInLowerCaseHex) {
  struct Case {
    std::string bytes;
    const char* fingerprint;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      // Digest bytes below 0x10 keep their leading zero ("01", "00").
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  for (const auto& c : cases) {
    // Pointer and length are passed together, so the empty string is a valid input of zero bytes
    // with a digest of its own.
    const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(tes::sha256_fingerprint({data, c.bytes.size()}), c.fingerprint) << c.bytes;
  }
}

}  // namespace
