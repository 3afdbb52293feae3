#pragma once
// File drops on the window: the shell takes them from the web view and tells the page
// "shell:drag-enter", "shell:drag-over", "shell:drag-drop" (paths, position) and "shell:drag-leave".
#include "shell/shell_state.hpp"

namespace tes::shell {

void attach_drops(Shell& shell);

}  // namespace tes::shell
