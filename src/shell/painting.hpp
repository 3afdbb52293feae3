#pragma once
// How the web view paints: on the CPU where GL itself is drawn in software.

#include <webkit2/webkit2.h>

namespace tes::shell {

// Where the display's GL is a software renderer (no GPU) and the user has not chosen, the web
// process paints with the CPU on worker threads: several times faster there than its GPU path
// drawn through the software renderer. Call before the first web view is made. True when the GL
// is a software renderer.
bool choose_painting();

// Without a GPU the view composites nothing: a compositing layer is backed at its size before its
// ancestors' scale, so the map's zoomed-out view (one layer once the drawn layer is composited)
// would be backed at a hundred times the screen and painted whole on the processor.
void choose_compositing(WebKitSettings* settings, bool software_gl);

}  // namespace tes::shell
