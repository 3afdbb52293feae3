#pragma once
// How the web view paints: on the CPU where GL itself is drawn in software.

namespace tes::shell {

// Where the display's GL is a software renderer (no GPU) and the user has not chosen, the web
// process paints with the CPU on worker threads: several times faster there than its GPU path
// drawn through the software renderer. Call before the first web view is made.
void choose_painting();

}  // namespace tes::shell
