#pragma once
// How the process's allocator treats memory that is freed.

namespace tes {

// Lets every thread allocate from one arena and keeps up to 128 MiB of freed memory for
// reuse instead of giving it back at once. Jobs that build large answers run on any thread of
// the blocking pool: with an arena per thread each one kept memory of its own (the process
// grew with every thread that ran such a job), and memory given back is faulted in afresh,
// page by page, by the next job. Call before the threads that allocate much start.
void keep_freed_memory_for_reuse();

}  // namespace tes
