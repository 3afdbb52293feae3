#pragma once
// Single instance without a session bus: a lock file and a local socket in the runtime folder.
// (With a bus, GtkApplication hands a second start's command line over itself.)
#include <functional>

#include "shell_core/handover.hpp"

namespace tes::shell {

enum class InstanceRole { Primary, HandedOver, Ordinary };

// Takes the instance lock, or hands `handover` to the running instance. Primary: the lock is
// held for the life of the process and `on_handover` is called on the main thread for every
// later start. HandedOver: the running instance has taken the message; exit with 0. Ordinary:
// a running instance holds the lock but cannot be reached; start without a listener of our own.
InstanceRole claim_single_instance(const Handover& handover, std::function<void(Handover)> on_handover);

}  // namespace tes::shell
