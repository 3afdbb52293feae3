#pragma once
// GET /api/events: the change bus as server-sent events, one "data: {json}" event per
// change and a ":" comment after a quiet spell.
#include <chrono>
#include <memory>
#include <string>

#include "app/change_bus.hpp"
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "net/http_message.hpp"
#include "util/result.hpp"

namespace tes::http_api {

inline constexpr std::chrono::milliseconds kEventKeepAlive{15000};
inline constexpr std::string_view kKeepAliveComment = ":\n\n";
inline constexpr std::string_view kSerializeErrorComment = ": serialize error\n\n";

// {"kind":…,"action":…} appended to `out`; fails for a text that is not UTF-8.
Status serialize_change_event_http(const ChangeEvent& event, std::string& out);

// One step of an event stream, from one read of its receiver.
struct SseItem {
  enum class Kind { Write, Skip, End, Wait };
  Kind kind = Kind::Wait;
  std::string text;  // what to write, for `Write`
};
SseItem change_event_sse_item(const ChangeRecv& next);

// The body of one event stream: its own receiver of `bus`, dropped when the client goes.
std::shared_ptr<net::BodyStream> change_event_stream(ChangeBus& bus);

// The handler of GET /api/events; `keep_alive` is the quiet spell before a comment.
RouteHandler api_events(const ApiState& state, std::chrono::milliseconds keep_alive = kEventKeepAlive);

}  // namespace tes::http_api
