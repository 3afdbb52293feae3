#pragma once
// The states that setup registers and that commands and HTTP handlers are given.
#include <memory>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/session_slot.hpp"

namespace tes {

class StartHashes;
struct BridgeSlot;

struct ManagedStates {
  // Registered by setup_app; empty until then.
  std::shared_ptr<SharedAppState> app_state;
  std::shared_ptr<ChangeBus> change_bus;
  std::shared_ptr<SessionSlot> session_slot;
  // The thread hashing the tabs reopened at start-up; releasing it stops and joins it.
  std::shared_ptr<StartHashes> start_hashes;
  // The running guest bridge, if any; registered empty by setup_app.
  std::shared_ptr<BridgeSlot> bridge_slot;
};

}  // namespace tes
