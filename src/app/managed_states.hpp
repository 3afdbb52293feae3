#pragma once
// The states that setup registers and that commands and HTTP handlers are given.
#include <memory>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"

namespace tes {

struct ManagedStates {
  // Registered by setup_app; empty until then.
  std::shared_ptr<SharedAppState> app_state;
  std::shared_ptr<ChangeBus> change_bus;
};

}  // namespace tes
