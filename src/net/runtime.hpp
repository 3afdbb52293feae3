#pragma once
// The asynchronous runtime: a few I/O threads, each running its own event loop, and a
// pool of blocking threads for database work and other calls that may wait.
#include <functional>

namespace tes::net {

// Runs `job` on the pool of blocking threads.
void run_blocking(std::move_only_function<void()> job);
// Runs `job` on one of the event loops, for work that starts transport of its own there.
void run_on_loop(std::move_only_function<void()> job);

}  // namespace tes::net
