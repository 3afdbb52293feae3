#pragma once
// The presence connections of a hosted session: one per upgraded `/ws` connection, plain or
// TLS, each on its own connection's event loop.
#include <memory>
#include <optional>

#include "session/presence_channel.hpp"
#include "session/presence_rate.hpp"

namespace tes::net {
class Upgrade;
}  // namespace tes::net

namespace tes::session {

// Takes an upgraded connection into the presence channel: answers its opening handshake,
// welcomes the peer and relays. The connection lives until its peer goes, it fails, it falls
// too far behind, it sends far beyond `rate` (none: no limit), or the channel closes.
std::shared_ptr<net::Upgrade> presence_upgrade(std::shared_ptr<PresenceChannel> channel,
                                               std::optional<PresenceRate> rate = kPresenceRate);

}  // namespace tes::session
