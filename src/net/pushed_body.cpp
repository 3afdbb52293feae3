/*
 * Passes pieces from the maker to the reader through a queue and at most one parked callback, all
 * guarded by one mutex. Callbacks run only after the lock is released, so one may call `next`
 * again without deadlock.
 */
#include "net/pushed_body.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tes::net {

void PushedBody::push(std::string piece) {
  Deliver deliver;
  {
    std::lock_guard hold(mutex_);
    if (cancelled_ || ended_) return;
    // A parked callback means the queue is empty, so handing it this piece directly keeps the
    // order.
    if (!waiting_) {
      pieces_.push_back(std::move(piece));
      return;
    }
    deliver = std::exchange(waiting_, nullptr);
  }
  deliver(std::move(piece));
}

void PushedBody::end(bool broken) {
  Deliver deliver;
  {
    std::lock_guard hold(mutex_);
    if (ended_) return;
    ended_ = true;
    broken_ = broken;
    if (!waiting_) return;
    deliver = std::exchange(waiting_, nullptr);
  }
  deliver(std::nullopt);
}

void PushedBody::next(Deliver deliver) {
  std::optional<std::string> piece;
  {
    std::lock_guard hold(mutex_);
    if (!pieces_.empty()) {
      piece = std::move(pieces_.front());
      pieces_.pop_front();
    } else if (!ended_) {
      waiting_ = std::move(deliver);
      return;
    }
  }
  // Still empty here only once the body has ended and its queue is drained.
  deliver(std::move(piece));
}

bool PushedBody::failed() const {
  std::lock_guard hold(mutex_);
  return broken_;
}

void PushedBody::cancel() {
  std::lock_guard hold(mutex_);
  cancelled_ = true;
  pieces_.clear();
  waiting_ = nullptr;
}

}  // namespace tes::net
