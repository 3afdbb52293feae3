#pragma once
// The process's limit on open file descriptors.
#include <cstddef>

namespace tes {

// Raises the soft limit to the hard one, so that a flood of connections cannot take the
// descriptors the window, GLib and SQLite need. Failure leaves the limit as it was.
void raise_open_file_limit();

// The soft limit now in force (1024 when it cannot be read).
std::size_t open_file_limit();

}  // namespace tes
