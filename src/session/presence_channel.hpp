#pragma once
// The presence channel of one hosted session: every presence connection sends its stamped
// messages on it and relays what it receives to its peer. Made anew for each session.
// Closing it ends every connection that follows it (the session has stopped); a connection
// that falls more than the capacity behind is closed on its own.
#include <cstddef>
#include <string>

#include "app/broadcast_ring.hpp"

namespace tes::session {

inline constexpr std::size_t kSessionBroadcastCapacity = 256;

using PresenceChannel = BroadcastRing<std::string>;
using PresenceReceiver = RingReceiver<std::string>;

}  // namespace tes::session
