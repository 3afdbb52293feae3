#pragma once
// File drops on the window: the shell takes them from the web view and tells the page
// "shell:drag-enter", "shell:drag-over", "shell:drag-drop" (paths, position in physical pixels) and
// "shell:drag-leave". A drag that offers links only goes on to the page's own drag events.
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell_state.hpp"
#include "util/result.hpp"

namespace tes::shell {

void attach_drops(Shell& shell);

// Test hook (automation only): one step ("enter", "over", "drop" or "leave") of a drag of these
// files at widget coordinates, through the same steps as a drag from the desktop.
Status automation_drag(Shell& shell, std::string_view stage, const std::vector<std::string>& paths, int x, int y);

}  // namespace tes::shell
