#include "net/runtime.hpp"

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include "net/asio_runtime.hpp"
#include "util/memory_reuse.hpp"

namespace tes::net {

namespace asio = boost::asio;

namespace {

// The loops run on detached threads until the process ends, and TLS connections on them may
// still be closing then. OpenSSL must not clean itself up at exit beneath them: a context
// freed after that skips its ex-data destructors (the pinned verifier leaked), and a
// handshake could meet freed tables. Asked for before main, ahead of any other use of the
// library, since only its first initialisation decides.
[[maybe_unused]] const bool tls_library_kept_until_exit = OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

// The loop that this thread runs, on the runtime's loop threads.
thread_local asio::io_context* this_thread_loop = nullptr;

}  // namespace

struct Runtime::Impl {
  using Guard = asio::executor_work_guard<asio::io_context::executor_type>;
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::vector<Guard> guards;
  std::atomic<std::size_t> next{0};
  std::unique_ptr<asio::thread_pool> pool;
};

Runtime::Runtime() : impl_(new Impl) {
  // Before the loops and the pool start: the jobs' large answers reuse memory across threads.
  keep_freed_memory_for_reuse();
  unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  std::size_t loops = std::min(cores, 8u);
  for (std::size_t i = 0; i < loops; ++i) {
    impl_->loops.push_back(std::make_unique<asio::io_context>(1));
    impl_->guards.emplace_back(impl_->loops.back()->get_executor());
  }
  for (auto& loop : impl_->loops) {
    std::thread([ctx = loop.get()] {
      this_thread_loop = ctx;
      for (;;) {
        try {
          ctx->run();
          return;
        } catch (...) {
          // A handler that throws must not take the loop down with it.
        }
      }
    }).detach();
  }
  // Jobs mostly wait for the one application lock; a few more threads than cores keep
  // configuration reads from queueing behind long jobs.
  impl_->pool = std::make_unique<asio::thread_pool>(std::max<std::size_t>(8, static_cast<std::size_t>(cores) * 2));
}

Runtime& Runtime::get() {
  // Never destroyed: the loops run until the process exits.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

asio::io_context& Runtime::next_io_context() {
  auto i = impl_->next.fetch_add(1, std::memory_order_relaxed);
  return *impl_->loops[i % impl_->loops.size()];
}

asio::io_context& Runtime::this_or_next_io_context() {
  return this_thread_loop ? *this_thread_loop : next_io_context();
}

asio::thread_pool& Runtime::blocking_pool() { return *impl_->pool; }

namespace {
thread_local std::shared_ptr<Interest> serving;
}  // namespace

const std::shared_ptr<Interest>& current_interest() { return serving; }

ServingInterest::ServingInterest(std::shared_ptr<Interest> interest)
    : outer_(std::exchange(serving, std::move(interest))) {}

ServingInterest::~ServingInterest() { serving = std::move(outer_); }

void run_blocking(std::move_only_function<void()> job) {
  asio::post(Runtime::get().blocking_pool(), [job = std::move(job), interest = serving]() mutable {
    try {
      ServingInterest scope(std::move(interest));
      job();
    } catch (...) {
      // Jobs report their own failures; one that escapes must not end the pool thread.
    }
  });
}

void run_on_loop(std::move_only_function<void()> job) { asio::post(Runtime::get().next_io_context(), std::move(job)); }

}  // namespace tes::net
