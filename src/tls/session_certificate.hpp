#pragma once
// The self-signed certificate a hosted session serves, made in memory for each session.
#include <string>
#include <vector>

#include "util/result.hpp"

namespace tes {

struct SessionIdentity {
  std::vector<unsigned char> certificate;  // X.509 DER
  std::vector<unsigned char> private_key;  // PKCS#8 DER
  std::string fingerprint;                 // sha256_fingerprint of the certificate
};

// A fresh ECDSA P-256 key and a self-signed certificate naming "localhost" and, when not
// empty, the host (an IP address entry when it reads as one, else an ASCII DNS name), valid
// from 1975-01-01 to 4096-01-01. Never written to disk.
Result<SessionIdentity> generate_session_certificate(const std::string& host);

}  // namespace tes
