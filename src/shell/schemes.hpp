#pragma once
// The page's schemes: tessarin:// serves the embedded interface, tessarin-file:// local files.
#include <webkit2/webkit2.h>

#include "assets/embedded_assets.hpp"

namespace tes::shell {

void register_schemes(WebKitWebContext* context, const EmbeddedAssets& assets);

}  // namespace tes::shell
