#pragma once
// The slot of the one guest bridge a process runs: its server, or nothing.
#include <memory>

#include "net/http_server.hpp"
#include "util/poison_mutex.hpp"

namespace tes {

// Held only to take a server out or put one in, never across a wait.
struct BridgeSlot {
  PoisonMutex<std::unique_ptr<net::HttpServer>> server;
};

}  // namespace tes
