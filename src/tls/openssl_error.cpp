/*
 * Turns OpenSSL's per-thread error queue into text; openssl_check uses it for each answer other
 * than 1.
 */
#include "tls/openssl_error.hpp"

#include <openssl/err.h>

#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tes {

std::string take_openssl_error(std::string_view fallback) {
  const unsigned long code = ERR_get_error();
  // Entries left behind would be taken for the cause of a later failure.
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  // Codes without a known reason give null here and fall back to OpenSSL's generic error string.
  if (const char* reason = ERR_reason_error_string(code)) return reason;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

Status openssl_check(int answer, std::string_view fallback) {
  if (answer == 1) return {};
  return fail(take_openssl_error(fallback));
}

}  // namespace tes
