#pragma once
// Runs a step when the scope ends, however it ends (return, failure, exception), unless
// released first: closing a descriptor, removing a half-written file, rolling back.
#include <utility>

namespace tes {

template <class F>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(F step) : step_(std::move(step)) {}
  ~ScopeExit() {
    if (armed_) step_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

  // The step will not run.
  void release() { armed_ = false; }

 private:
  F step_;
  bool armed_ = true;
};

}  // namespace tes
