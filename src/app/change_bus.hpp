#pragma once
// The change bus: every change to a graph, from the HTTP routes or from the interface's
// `publish_change`, is broadcast to every open event stream. It holds the last 256 events;
// a receiver that falls behind skips to the oldest one still held. A send with no receiver
// drops the event and is not an error.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/field_table.hpp"

namespace tes {

// One change: kind (node, edge, region, link, media, tab, settings, graph) and action
// (created, updated, deleted, activated, reloaded, changed).
struct ChangeEvent {
  std::string kind;
  std::string action;
  static const records::Table<ChangeEvent>& table();
  friend bool operator==(const ChangeEvent&, const ChangeEvent&) = default;
};

ChangeEvent change_event(std::string_view kind, std::string_view action);

class ChangeReceiver;

// What one read of a receiver gives: an event; the number of events lost because the
// receiver fell behind (it then goes on with the oldest held); the end, once every event
// is read and the bus is gone; or nothing yet.
struct ChangeRecv {
  enum class Kind { Event, Lagged, Closed, Empty };
  Kind kind = Kind::Empty;
  ChangeEvent event;
  std::uint64_t missed = 0;
};

// Destroying the bus closes it: receivers read what is held, then the end.
class ChangeBus {
 public:
  static constexpr std::size_t kCapacity = 256;

  explicit ChangeBus(std::size_t capacity = kCapacity);
  ChangeBus(const ChangeBus&) = delete;
  ChangeBus& operator=(const ChangeBus&) = delete;
  ~ChangeBus();

  // Hands the event to every receiver that exists now; answers how many there are
  // (0: the event is dropped).
  std::size_t send(ChangeEvent event);

  // A receiver that gets every event sent from now on.
  ChangeReceiver subscribe();

  std::size_t receiver_count() const;

 private:
  friend class ChangeReceiver;
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// One stream's end of the bus. Moving it keeps its place; destroying it unsubscribes.
class ChangeReceiver {
 public:
  ChangeReceiver(ChangeReceiver&& other) noexcept;
  ChangeReceiver& operator=(ChangeReceiver&& other) noexcept;
  ChangeReceiver(const ChangeReceiver&) = delete;
  ChangeReceiver& operator=(const ChangeReceiver&) = delete;
  ~ChangeReceiver();

  // The next event, or none when nothing new is held. After falling behind the receiver
  // goes on with the oldest held event; skipped() counts what it missed.
  std::optional<ChangeEvent> try_recv();
  // As try_recv, telling a loss and the end apart from an empty bus.
  ChangeRecv recv();
  // As try_recv, waiting up to `timeout` for an event (less once the bus is gone).
  std::optional<ChangeEvent> recv_for(std::chrono::milliseconds timeout);
  std::uint64_t skipped() const { return skipped_; }

  // Called (on the sender's thread, without the bus lock) after each send and when the
  // bus goes, so an asynchronous stream can schedule its read; replaces any earlier one.
  void on_ready(std::function<void()> wake);

 private:
  friend class ChangeBus;
  ChangeReceiver(std::shared_ptr<ChangeBus::Shared> shared, std::uint64_t next, std::uint64_t id);
  std::optional<ChangeEvent> take_locked();

  std::shared_ptr<ChangeBus::Shared> shared_;
  std::uint64_t next_ = 0;  // sequence number of the next event to read
  std::uint64_t id_ = 0;
  std::uint64_t skipped_ = 0;
};

}  // namespace tes
