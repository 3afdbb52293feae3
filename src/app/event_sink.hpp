#pragma once
// Events to the web view. The window's sink posts to the GTK main context and never waits;
// an event that cannot be delivered is dropped.
#include <string>
#include <string_view>

namespace tes {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // `payload_json` is a JSON text ("null" when the event has none).
  virtual void emit(std::string_view name, std::string payload_json) = 0;
};

}  // namespace tes
