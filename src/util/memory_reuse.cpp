#include "util/memory_reuse.hpp"

#include <malloc.h>

namespace tes {

void keep_freed_memory_for_reuse() {
  constexpr int kKeptBytes = 128 * 1024 * 1024;
  // Blocks up to the largest size the allocator allows come from the arena, not from a
  // mapping of their own that is faulted in afresh each time.
  constexpr int kLargestFromArena = 32 * 1024 * 1024;
  (void)::mallopt(M_ARENA_MAX, 1);
  (void)::mallopt(M_MMAP_THRESHOLD, kLargestFromArena);
  (void)::mallopt(M_TRIM_THRESHOLD, kKeptBytes);
}

}  // namespace tes
