#pragma once
// Certificate fingerprints: how a guest knows the host of a session.
#include <span>
#include <string>

namespace tes {

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits, two per byte, no separators.
std::string sha256_fingerprint(std::span<const unsigned char> der);

}  // namespace tes
