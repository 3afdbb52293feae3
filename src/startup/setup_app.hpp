#pragma once
// The setup hook: data folder, crash log, workspace, managed states and the local API server.
#include "startup/run.hpp"

namespace tes {

Status setup_app(AppHandle app);

}  // namespace tes
