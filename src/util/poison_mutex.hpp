#pragma once
// A mutex that owns its data and is marked poisoned when a holder leaves its scope by
// an exception, so later holders can tell that an earlier one failed inside.
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "util/result.hpp"

namespace tes {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

template <class T>
class PoisonMutex {
 public:
  // Holds the lock; the data stays reachable even when the lock was poisoned.
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          was_poisoned_(other.was_poisoned_),
          exceptions_(other.exceptions_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;

    ~Guard() {
      if (owner_ && std::uncaught_exceptions() > exceptions_) owner_->poisoned_.store(true);
    }

    // Whether the lock was already poisoned when this guard took it.
    bool poisoned() const { return was_poisoned_; }

    T& operator*() const { return owner_->data_; }
    T* operator->() const { return &owner_->data_; }

   private:
    friend class PoisonMutex;
    explicit Guard(PoisonMutex& owner)
        : owner_(&owner),
          lock_(owner.mutex_),
          was_poisoned_(owner.poisoned_.load()),
          exceptions_(std::uncaught_exceptions()) {}

    PoisonMutex* owner_;
    std::unique_lock<std::mutex> lock_;
    bool was_poisoned_;
    int exceptions_;
  };

  PoisonMutex() = default;
  explicit PoisonMutex(T data) : data_(std::move(data)) {}
  PoisonMutex(const PoisonMutex&) = delete;
  PoisonMutex& operator=(const PoisonMutex&) = delete;

  // Takes the lock whatever its mark; callers that go on as if it were sound use this.
  Guard lock() { return Guard(*this); }

  // Takes the lock, or answers the given text when it is poisoned (the lock released).
  Result<Guard> lock_sound(std::string poisoned_text = kPoisonedLockText) {
    Guard guard(*this);
    if (guard.poisoned()) return fail(std::move(poisoned_text));
    return Result<Guard>(std::move(guard));
  }

  bool is_poisoned() const { return poisoned_.load(); }
  // Marks the lock poisoned (a boundary that caught a failure of a holder).
  void poison() { poisoned_.store(true); }
  void clear_poison() { poisoned_.store(false); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T data_{};
};

}  // namespace tes
