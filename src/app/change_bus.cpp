#include "app/change_bus.hpp"

#include <algorithm>
#include <utility>

namespace tes {

TES_RECORD_TABLE(ChangeEvent, req("kind", &R::kind), req("action", &R::action));

ChangeEvent change_event(std::string_view kind, std::string_view action) {
  return ChangeEvent{std::string(kind), std::string(action)};
}

struct ChangeBus::Shared {
  explicit Shared(std::size_t cap) : capacity(std::max<std::size_t>(cap, 1)) {}
  const std::size_t capacity;
  mutable std::mutex mutex;
  std::condition_variable arrived;
  std::deque<ChangeEvent> held;  // held.front() has sequence number `first`
  std::uint64_t first = 0;
  std::uint64_t next_id = 1;
  bool closed = false;
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<std::function<void()>> wake;
  };
  std::vector<Entry> receivers;
};

ChangeBus::ChangeBus(std::size_t capacity) : shared_(std::make_shared<Shared>(capacity)) {}

ChangeBus::~ChangeBus() {
  std::vector<std::shared_ptr<std::function<void()>>> wakes;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
    for (auto& r : shared_->receivers)
      if (r.wake) wakes.push_back(r.wake);
  }
  shared_->arrived.notify_all();
  for (auto& wake : wakes) (*wake)();
}

std::size_t ChangeBus::send(ChangeEvent event) {
  std::vector<std::shared_ptr<std::function<void()>>> wakes;
  std::size_t count;
  {
    std::lock_guard lock(shared_->mutex);
    count = shared_->receivers.size();
    if (count == 0) return 0;
    shared_->held.push_back(std::move(event));
    if (shared_->held.size() > shared_->capacity) {
      shared_->held.pop_front();
      ++shared_->first;
    }
    for (auto& r : shared_->receivers)
      if (r.wake) wakes.push_back(r.wake);
  }
  shared_->arrived.notify_all();
  for (auto& wake : wakes) (*wake)();
  return count;
}

ChangeReceiver ChangeBus::subscribe() {
  std::lock_guard lock(shared_->mutex);
  std::uint64_t id = shared_->next_id++;
  shared_->receivers.push_back({id, nullptr});
  return ChangeReceiver(shared_, shared_->first + shared_->held.size(), id);
}

std::size_t ChangeBus::receiver_count() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->receivers.size();
}

ChangeReceiver::ChangeReceiver(std::shared_ptr<ChangeBus::Shared> shared, std::uint64_t next, std::uint64_t id)
    : shared_(std::move(shared)), next_(next), id_(id) {}

ChangeReceiver::ChangeReceiver(ChangeReceiver&& other) noexcept
    : shared_(std::move(other.shared_)), next_(other.next_), id_(other.id_), skipped_(other.skipped_) {}

ChangeReceiver& ChangeReceiver::operator=(ChangeReceiver&& other) noexcept {
  if (this != &other) {
    this->~ChangeReceiver();
    new (this) ChangeReceiver(std::move(other));
  }
  return *this;
}

ChangeReceiver::~ChangeReceiver() {
  if (!shared_) return;
  std::lock_guard lock(shared_->mutex);
  std::erase_if(shared_->receivers, [&](const auto& r) { return r.id == id_; });
}

std::optional<ChangeEvent> ChangeReceiver::take_locked() {
  if (next_ < shared_->first) {
    skipped_ += shared_->first - next_;
    next_ = shared_->first;
  }
  std::uint64_t end = shared_->first + shared_->held.size();
  if (next_ >= end) return std::nullopt;
  return shared_->held[static_cast<std::size_t>(next_++ - shared_->first)];
}

std::optional<ChangeEvent> ChangeReceiver::try_recv() {
  std::lock_guard lock(shared_->mutex);
  return take_locked();
}

ChangeRecv ChangeReceiver::recv() {
  std::lock_guard lock(shared_->mutex);
  ChangeRecv out;
  if (next_ < shared_->first) {
    out.kind = ChangeRecv::Kind::Lagged;
    out.missed = shared_->first - next_;
    skipped_ += out.missed;
    next_ = shared_->first;
  } else if (auto event = take_locked()) {
    out.kind = ChangeRecv::Kind::Event;
    out.event = std::move(*event);
  } else if (shared_->closed) {
    out.kind = ChangeRecv::Kind::Closed;
  }
  return out;
}

std::optional<ChangeEvent> ChangeReceiver::recv_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(shared_->mutex);
  std::optional<ChangeEvent> event;
  shared_->arrived.wait_for(lock, timeout, [&] { return (event = take_locked()).has_value() || shared_->closed; });
  return event;
}

void ChangeReceiver::on_ready(std::function<void()> wake) {
  std::lock_guard lock(shared_->mutex);
  for (auto& r : shared_->receivers)
    if (r.id == id_) {
      r.wake = wake ? std::make_shared<std::function<void()>>(std::move(wake)) : nullptr;
      break;
    }
}

}  // namespace tes
