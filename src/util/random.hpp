#pragma once
// Random ids from the system's random source.
#include <cstddef>
#include <span>
#include <string>

namespace tes {

// Fills the buffer from the kernel's random source; a failure there is fatal (Panic).
void random_bytes(std::span<unsigned char> out);
// A random version-4 UUID in lower case with hyphens: "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string new_uuid_v4();
// 32 random lower-case hexadecimal digits (a 128-bit id without hyphens).
std::string random_hex_id();

}  // namespace tes
