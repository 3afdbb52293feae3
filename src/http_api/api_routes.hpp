#pragma once
// The one list of API routes, each tagged with who may call it: the local API's callers,
// and a hosted session's guests of either role or editors only. The local API and the
// session server each register the rows their callers may reach, in list order.
#include <cstdint>

#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

// Who may call a route, as bit flags.
enum RouteAccess : std::uint8_t {
  kLocal = 1,          // the local API
  kSessionEditor = 2,  // a hosted session's editors
  kSessionViewer = 4,  // a hosted session's guests of any other role
  kSessionBoth = kSessionEditor | kSessionViewer,
};

// A router of the rows open to `caller` (one of kLocal, kSessionEditor, kSessionViewer).
Router api_router(const ApiState& state, RouteAccess caller);

}  // namespace tes::http_api
