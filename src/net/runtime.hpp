#pragma once
// The asynchronous runtime: a few I/O threads, each running its own event loop, and a
// pool of blocking threads for database work and other calls that may wait.
#include <atomic>
#include <functional>
#include <memory>

namespace tes::net {

// Whether the client of a request is still there: ended by its connection once the request's
// HTTP/2 stream is reset or its connection closes. Work done for the request may look at it.
class Interest {
 public:
  bool gone() const { return gone_.load(std::memory_order_relaxed); }
  void end() { gone_.store(true, std::memory_order_relaxed); }

 private:
  std::atomic<bool> gone_{false};
};

// The interest of the request being served on this thread, or null: set while a server calls
// its handler, and while a blocking job runs that was posted when one was set.
const std::shared_ptr<Interest>& current_interest();

// Makes `interest` the current one for its own life.
class ServingInterest {
 public:
  explicit ServingInterest(std::shared_ptr<Interest> interest);
  ~ServingInterest();
  ServingInterest(const ServingInterest&) = delete;
  ServingInterest& operator=(const ServingInterest&) = delete;

 private:
  std::shared_ptr<Interest> outer_;
};

// Runs `job` on the pool of blocking threads, under the interest current when it was posted.
void run_blocking(std::move_only_function<void()> job);
// Runs `job` on one of the event loops, for work that starts transport of its own there.
void run_on_loop(std::move_only_function<void()> job);

}  // namespace tes::net
