/*
 * Reads the process's soft descriptor limit and raises it to the hard one, which needs no
 * privilege.
 */
#include "util/open_file_limit.hpp"

#include <sys/resource.h>

#include <cstddef>

namespace tes {

void raise_open_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

std::size_t open_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  // No limit becomes the largest size_t, so comparisons against it still work.
  if (limit.rlim_cur == RLIM_INFINITY) return static_cast<std::size_t>(-1);
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace tes
