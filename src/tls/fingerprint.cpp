/*
 * Hashes the bytes in one OpenSSL call and spells each digest byte high half first, so 0xA7
 * becomes "a7". A failed digest throws a Panic, so no caller gets an empty or partial fingerprint.
 */
#include "tls/fingerprint.hpp"

#include <openssl/evp.h>

#include <cstddef>
#include <span>
#include <string>

#include "util/panic.hpp"

namespace tes {

std::string sha256_fingerprint(std::span<const unsigned char> der) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(der.data(), der.size(), digest, &size, EVP_sha256(), nullptr) != 1) throw Panic("SHA-256 failed");
  std::string out;
  out.reserve(std::size_t{2} * size);
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

}  // namespace tes
