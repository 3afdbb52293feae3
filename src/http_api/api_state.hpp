#pragma once
// The state every handler and layer of the HTTP routers gets a copy of; all copies share
// the same application, the same AppState and the same channels.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/app_state.hpp"
#include "app/broadcast_ring.hpp"
#include "app/change_bus.hpp"
#include "app/event_sink.hpp"
#include "http_readers/body_frame.hpp"

namespace tes::http_api {

// What the handlers of one hosted-session server share.
struct SessionServerState {
  std::mutex mutex;
  // Media id to `src` of the file items that this session's node deletions removed, so that
  // restoring such a node may point its items at those files again.
  std::map<std::string, std::string> removed_file_sources;
};

struct ApiState {
  // Events to the web view (the application handle); it outlives the servers. None in
  // tests that do not watch events.
  EventSink* events = nullptr;
  std::shared_ptr<SharedAppState> app;
  // The change channel every event stream follows; none in tests that do not watch it.
  std::shared_ptr<ChangeBus> change_bus{};
  // The largest request body that the handlers of this server read.
  std::size_t body_limit = http_readers::kLocalApiBodyLimit;
  // Set exactly when the handlers serve the hosted-session server.
  std::shared_ptr<SessionServerState> session{};
  // The hosted session's presence channel of stamped texts (set with `session`,
  // session/presence_channel.hpp); without it `/ws` is not served.
  std::shared_ptr<BroadcastRing<std::string>> presence{};
};

}  // namespace tes::http_api
