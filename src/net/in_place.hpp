#pragma once
// Going on in place: a completion that would be queued behind the loop's next poll is run at
// once, on the loop's own thread, while a small budget of nested calls lasts. Past it, or from
// another thread, it is queued as usual, so the loop's other connections still get their turn.
#include <utility>

#include <boost/asio/execution.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/require.hpp>

namespace tes::net {

// The nested calls made in place on this thread; `run` takes one for the length of `step`.
class InPlaceBudget {
 public:
  // Runs `step` now and true, or nothing and false when the budget is spent.
  template <class Step>
  static bool run(Step&& step) {
    if (depth_ >= kDepth) return false;
    ++depth_;
    struct Back {
      ~Back() { --depth_; }
    } back;
    std::forward<Step>(step)();
    return true;
  }

 private:
  static constexpr int kDepth = 16;
  static inline thread_local int depth_ = 0;
};

// An executor for a connection's completion handlers: what is posted to it from its loop's
// thread runs in place within the budget, everything else goes to the loop.
class InPlaceExecutor {
 public:
  explicit InPlaceExecutor(boost::asio::io_context::executor_type loop) noexcept : loop_(std::move(loop)) {}

  boost::asio::execution_context& query(boost::asio::execution::context_t) const noexcept { return loop_.context(); }
  static constexpr boost::asio::execution::blocking_t query(boost::asio::execution::blocking_t) noexcept {
    return boost::asio::execution::blocking.possibly;
  }
  // Posting asks for a call that never blocks: one made in place is a step of the same
  // connection, which the caller has finished with before it posts.
  InPlaceExecutor require(boost::asio::execution::blocking_t::never_t) const noexcept { return *this; }
  InPlaceExecutor require(boost::asio::execution::blocking_t::possibly_t) const noexcept { return *this; }

  template <class Function>
  void execute(Function&& f) const {
    if (loop_.running_in_this_thread()) {
      if (InPlaceBudget::run([&f] { std::forward<Function>(f)(); })) return;
    }
    // Straight onto the loop's queue: `f` is already the call to make, whatever its handler's executor.
    boost::asio::require(loop_, boost::asio::execution::blocking.never).execute(std::forward<Function>(f));
  }

  friend bool operator==(const InPlaceExecutor& a, const InPlaceExecutor& b) noexcept { return a.loop_ == b.loop_; }
  friend bool operator!=(const InPlaceExecutor& a, const InPlaceExecutor& b) noexcept { return !(a == b); }

 private:
  boost::asio::io_context::executor_type loop_;
};

}  // namespace tes::net
