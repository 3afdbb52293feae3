#pragma once
// The slot of the hosted-session server: the handle of the running server, or nothing.
// Filled only by `start_host_session`, emptied only by `stop_host_session`.
#include <memory>

#include "util/poison_mutex.hpp"

namespace tes {

// A running background server that can be told to end.
class RunningTask {
 public:
  virtual ~RunningTask() = default;
  // Ends it now: its listener is closed before this returns.
  virtual void cancel() = 0;
};

using SessionSlot = PoisonMutex<std::unique_ptr<RunningTask>>;

}  // namespace tes
