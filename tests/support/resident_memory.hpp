#pragma once
// The test program's resident memory, for bounds on what a server keeps.
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace tes::test {

inline std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory resident in its quarantine: growth says nothing there.
inline constexpr bool kResidentGrowthCounts = false;
#else
inline constexpr bool kResidentGrowthCounts = true;
#endif

}  // namespace tes::test
