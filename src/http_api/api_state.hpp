#pragma once
// The state every handler and layer of the HTTP routers gets a copy of; all copies share
// the same application, the same AppState and the same channels.
#include <memory>

#include "app/app_state.hpp"

namespace tes {
class EventSink;
}

namespace tes::http_api {

struct ApiState {
  // Events to the web view (the application handle).
  std::shared_ptr<EventSink> events;
  std::shared_ptr<SharedAppState> app;
};

}  // namespace tes::http_api
