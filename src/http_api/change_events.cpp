/*
 * Serves the change bus as a server-sent event stream. The events route subscribes a receiver and
 * attaches a ChangeEventStream to the response, whose reader asks for one piece at a time through
 * next. When the bus has nothing new, the read is parked in pending_ and answered later from the
 * receiver's ready callback. One mutex guards the receiver and the parked read.
 */
#include "http_api/change_events.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "app/change_bus.hpp"
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"
#include "util/utf8.hpp"

namespace tes::http_api {

Status serialize_change_event_http(const ChangeEvent& event, std::string& out) {
  // Both checks come before the append, so a failed event leaves out unchanged.
  if (!is_utf8(event.kind) || !is_utf8(event.action)) return fail("change event text is not UTF-8");
  records::append_text(out, event);
  return {};
}

SseItem change_event_sse_item(const ChangeRecv& next) {
  switch (next.kind) {
    case ChangeRecv::Kind::Item: {
      std::string json;
      if (!serialize_change_event_http(next.value, json))
        return {SseItem::Kind::Write, std::string(kSerializeErrorComment)};
      // The blank line ends the event in the SSE format; a single newline would end only the data
      // line.
      return {SseItem::Kind::Write, "data: " + json + "\n\n"};
    }
    case ChangeRecv::Kind::Lagged:
      // The pull loop reads on after this, so the client gets no notice that events were missed.
      return {SseItem::Kind::Skip, {}};
    case ChangeRecv::Kind::Closed:
      return {SseItem::Kind::End, {}};
    case ChangeRecv::Kind::Empty:
      break;
  }
  return {SseItem::Kind::Wait, {}};
}

namespace {

class ChangeEventStream : public net::BodyStream, public std::enable_shared_from_this<ChangeEventStream> {
 public:
  explicit ChangeEventStream(ChangeReceiver receiver) : receiver_(std::move(receiver)) {}

  void start() {
    // shared_from_this needs an owning shared_ptr, so this cannot run in the constructor. The
    // callback holds the stream weakly because the stream owns the receiver, and a strong hold
    // there could keep both alive.
    std::weak_ptr<ChangeEventStream> weak = shared_from_this();
    receiver_->on_ready([weak] {
      if (auto self = weak.lock()) self->woken();
    });
  }

  void next(Deliver deliver) override {
    std::unique_lock lock(mutex_);
    auto piece = pull_locked();
    if (!piece) {
      // Parked under the same lock as the empty pull: a wake-up in between waits for the mutex and
      // then finds this read.
      pending_ = std::move(deliver);
      return;
    }
    // Unlocked first, because deliver may call next or cancel, and both take this non-recursive
    // mutex.
    lock.unlock();
    deliver(std::move(*piece));
  }

  void cancel() override {
    std::lock_guard lock(mutex_);
    pending_ = nullptr;
    // Later reads then find no receiver and report the end.
    receiver_.reset();
  }

 private:
  // A read that a send or the end of the bus may now answer.
  void woken() {
    std::unique_lock lock(mutex_);
    // With no read parked nothing is pulled, so the event stays with the receiver for the
    // following next.
    if (!pending_) return;
    auto piece = pull_locked();
    if (!piece) return;
    auto deliver = std::move(pending_);
    // A moved-from callable need not be empty, so it is cleared to keep a second wake-up from
    // answering the same read.
    pending_ = nullptr;
    lock.unlock();
    deliver(std::move(*piece));
  }

  // The next piece (nothing inside: the end), or none while the bus holds nothing new.
  std::optional<std::optional<std::string>> pull_locked() {
    if (!receiver_) return std::optional<std::string>();
    for (;;) {
      auto item = change_event_sse_item(receiver_->recv());
      switch (item.kind) {
        case SseItem::Kind::Write:
          return std::optional<std::string>(std::move(item.text));
        case SseItem::Kind::Skip:
          continue;
        case SseItem::Kind::End:
          return std::optional<std::string>();
        case SseItem::Kind::Wait:
          // This empties the outer optional, meaning wait; the End case returns a filled outer one
          // with nothing inside.
          return std::nullopt;
      }
    }
  }

  std::mutex mutex_;
  std::optional<ChangeReceiver> receiver_;
  Deliver pending_;
};

// A body that ends at once: a stream without a bus to follow.
class EndedStream : public net::BodyStream {
 public:
  void next(Deliver deliver) override { deliver(std::nullopt); }
};

}  // namespace

std::shared_ptr<net::BodyStream> change_event_stream(ChangeBus& bus) {
  auto stream = std::make_shared<ChangeEventStream>(bus.subscribe());
  stream->start();
  return stream;
}

RouteHandler api_events(const ApiState& state, std::chrono::milliseconds keep_alive) {
  // A weak hold, so that the route keeps no sender alive.
  std::weak_ptr<ChangeBus> weak_bus = state.change_bus;
  return [weak_bus, keep_alive](RouteRequest, net::Reply reply) {
    net::HttpResponse res;
    res.status = 200;
    res.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    auto bus = weak_bus.lock();
    // The strong hold on the bus lasts only for this call.
    if (bus) res.stream = change_event_stream(*bus);
    else res.stream = std::make_shared<EndedStream>();
    res.heartbeat_interval = keep_alive;
    res.heartbeat = std::string(kKeepAliveComment);
    reply(std::move(res));
  };
}

}  // namespace tes::http_api
