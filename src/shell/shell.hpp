#pragma once
// The desktop shell on GTK 3 and WebKitGTK 4.1.
#include "startup/run.hpp"

namespace tes::shell {

// Single instance, the window "main", the setup hook, then the event loop; returns the exit code.
int run_shell(ShellParts parts);

}  // namespace tes::shell
