#pragma once
// How the web view paints: on the CPU where GL itself is drawn in software.

#include <webkit2/webkit2.h>

namespace tes::shell {

// Where the display's GL is a software renderer (no GPU) and the user has not chosen, the web
// process paints with the CPU on worker threads: several times faster there than its GPU path
// drawn through the software renderer. Call before the first web view is made. True when the GL
// is a software renderer.
bool choose_painting();

// Without a GPU the view composites nothing and paints every moved frame whole. TESSARIN_COMPOSITING
// set to "on" or "off" overrides the choice either way, to compare the two on one machine.
void choose_compositing(WebKitSettings* settings, bool software_gl);

}  // namespace tes::shell
