#pragma once
// The loopback address on which this program hosts its sessions (port 57400).
#include <unistd.h>

#include <string>

namespace tes::test {

// 127.77.X.Y from the process id: test programs of other checkouts running at the same time
// each host on their own address, so they never hold one another's port 57400.
inline std::string session_test_address() {
  const unsigned pid = static_cast<unsigned>(::getpid());
  return "127.77." + std::to_string((pid >> 8) & 0xFF) + "." + std::to_string((pid & 0xFF) | 1);
}

}  // namespace tes::test
