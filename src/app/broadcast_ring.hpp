#pragma once
// A broadcast channel over one ring: every receiver gets every item sent after it
// subscribed, in the order of sending. The ring holds the last `capacity` items; a receiver
// that falls further behind is told how many it lost and goes on with the oldest held, and
// what it does about the loss is its own rule. A send with no receiver drops the item.
// Closing (or destroying) the ring ends it: receivers read what is held, then the end.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tes {

template <class T>
class RingReceiver;

// What one read of a receiver gives: an item; the number of items lost because the
// receiver fell behind (it then goes on with the oldest held); the end, once every item
// is read and the ring is closed; or nothing yet.
template <class T>
struct RingRecv {
  enum class Kind { Item, Lagged, Closed, Empty };
  Kind kind = Kind::Empty;
  T value{};
  std::uint64_t missed = 0;
};

template <class T>
class BroadcastRing {
 public:
  static constexpr std::size_t kCapacity = 256;

  explicit BroadcastRing(std::size_t capacity = kCapacity) : shared_(std::make_shared<Shared>(capacity)) {}
  BroadcastRing(const BroadcastRing&) = delete;
  BroadcastRing& operator=(const BroadcastRing&) = delete;
  ~BroadcastRing() { close(); }

  // Hands the item to every receiver that exists now; answers how many there are
  // (0: the item is dropped, as it is once the ring is closed).
  std::size_t send(T item) {
    std::vector<Wake> wakes;
    std::size_t count;
    {
      std::lock_guard lock(shared_->mutex);
      count = shared_->closed ? 0 : shared_->receivers.size();
      if (count == 0) return 0;
      shared_->held.push_back(std::move(item));
      if (shared_->held.size() > shared_->capacity) {
        shared_->held.pop_front();
        ++shared_->first;
      }
      wakes = shared_->wakes_locked();
    }
    shared_->arrived.notify_all();
    for (auto& wake : wakes) (*wake)();
    return count;
  }

  // A receiver that gets every item sent from now on.
  RingReceiver<T> subscribe() {
    std::lock_guard lock(shared_->mutex);
    std::uint64_t id = shared_->next_id++;
    shared_->receivers.push_back({id, nullptr});
    return RingReceiver<T>(shared_, shared_->first + shared_->held.size(), id);
  }

  // Ends the ring for every receiver, waking each; later sends are dropped.
  void close() {
    std::vector<Wake> wakes;
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->closed) return;
      shared_->closed = true;
      wakes = shared_->wakes_locked();
    }
    shared_->arrived.notify_all();
    for (auto& wake : wakes) (*wake)();
  }

  bool closed() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->closed;
  }

  std::size_t receiver_count() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->receivers.size();
  }

 private:
  friend class RingReceiver<T>;
  using Wake = std::shared_ptr<std::function<void()>>;
  struct Shared {
    explicit Shared(std::size_t cap) : capacity(std::max<std::size_t>(cap, 1)) {}
    const std::size_t capacity;
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::deque<T> held;  // held.front() has sequence number `first`
    std::uint64_t first = 0;
    std::uint64_t next_id = 1;
    bool closed = false;
    struct Entry {
      std::uint64_t id;
      Wake wake;
    };
    std::vector<Entry> receivers;

    std::vector<Wake> wakes_locked() const {
      std::vector<Wake> out;
      for (auto& r : receivers)
        if (r.wake) out.push_back(r.wake);
      return out;
    }
  };
  std::shared_ptr<Shared> shared_;
};

// One reader's end of the ring. Moving it keeps its place; destroying it unsubscribes.
template <class T>
class RingReceiver {
  using Shared = typename BroadcastRing<T>::Shared;

 public:
  RingReceiver(RingReceiver&& other) noexcept
      : shared_(std::move(other.shared_)), next_(other.next_), id_(other.id_), skipped_(other.skipped_) {}
  RingReceiver& operator=(RingReceiver&& other) noexcept {
    if (this != &other) {
      leave();
      shared_ = std::move(other.shared_);
      next_ = other.next_;
      id_ = other.id_;
      skipped_ = other.skipped_;
    }
    return *this;
  }
  RingReceiver(const RingReceiver&) = delete;
  RingReceiver& operator=(const RingReceiver&) = delete;
  ~RingReceiver() { leave(); }

  // The next item, or none when nothing new is held. After falling behind the receiver
  // goes on with the oldest held item; skipped() counts what it missed.
  std::optional<T> try_recv() {
    std::lock_guard lock(shared_->mutex);
    return take_locked();
  }

  // As try_recv, telling a loss and the end apart from an empty ring.
  RingRecv<T> recv() {
    std::lock_guard lock(shared_->mutex);
    RingRecv<T> out;
    if (next_ < shared_->first) {
      out.kind = RingRecv<T>::Kind::Lagged;
      out.missed = shared_->first - next_;
      skipped_ += out.missed;
      next_ = shared_->first;
    } else if (auto item = take_locked()) {
      out.kind = RingRecv<T>::Kind::Item;
      out.value = std::move(*item);
    } else if (shared_->closed) {
      out.kind = RingRecv<T>::Kind::Closed;
    }
    return out;
  }

  // As try_recv, waiting up to `timeout` for an item (less once the ring is closed).
  std::optional<T> recv_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared_->mutex);
    std::optional<T> item;
    shared_->arrived.wait_for(lock, timeout, [&] { return (item = take_locked()).has_value() || shared_->closed; });
    return item;
  }

  std::uint64_t skipped() const { return skipped_; }

  // Called (on the sender's thread, without the ring's lock) after each send and when the
  // ring closes, so an asynchronous reader can schedule its read; replaces any earlier one.
  void on_ready(std::function<void()> wake) {
    std::lock_guard lock(shared_->mutex);
    for (auto& r : shared_->receivers)
      if (r.id == id_) {
        r.wake = wake ? std::make_shared<std::function<void()>>(std::move(wake)) : nullptr;
        break;
      }
  }

 private:
  friend class BroadcastRing<T>;
  RingReceiver(std::shared_ptr<Shared> shared, std::uint64_t next, std::uint64_t id)
      : shared_(std::move(shared)), next_(next), id_(id) {}

  void leave() {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    std::erase_if(shared_->receivers, [&](const auto& r) { return r.id == id_; });
  }

  std::optional<T> take_locked() {
    if (next_ < shared_->first) {
      skipped_ += shared_->first - next_;
      next_ = shared_->first;
    }
    std::uint64_t end = shared_->first + shared_->held.size();
    if (next_ >= end) return std::nullopt;
    return shared_->held[static_cast<std::size_t>(next_++ - shared_->first)];
  }

  std::shared_ptr<Shared> shared_;
  std::uint64_t next_ = 0;  // sequence number of the next item to read
  std::uint64_t id_ = 0;
  std::uint64_t skipped_ = 0;
};

}  // namespace tes
