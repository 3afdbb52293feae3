#pragma once
// The states that setup registers and that commands and HTTP handlers are given.
#include <memory>

namespace tes {

struct ManagedStates {
  // Filled by setup_app as the application state, change bus and session slots land.
  bool registered = false;
};

}  // namespace tes
