#pragma once
// Calls into the command table as the shell does, collecting the one answer.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "dispatch/dispatch.hpp"

namespace tes::test {

struct Dispatched {
  bool known = false;
  int answers = 0;
  Result<std::string> answer = fail("no answer");
};

// Waits (up to 10 s) for the answer of a command that runs in the background.
inline Dispatched dispatch(std::string_view name, std::string_view args,
                           const dispatch::DispatchContext& context = {}) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable answered;
    Dispatched out;
  };
  auto shared = std::make_shared<Shared>();
  const bool known = dispatch::dispatch_command(name, args, context, [shared](Result<std::string> r) {
    std::lock_guard lock(shared->mutex);
    ++shared->out.answers;
    shared->out.answer = std::move(r);
    shared->answered.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  if (known) shared->answered.wait_for(lock, std::chrono::seconds(10), [&] { return shared->out.answers > 0; });
  Dispatched out = shared->out;
  out.known = known;
  return out;
}

// The answer's text, success or failure, for compact comparisons.
inline std::string answer_text(const Dispatched& d) { return d.answer ? *d.answer : "ERR " + d.answer.error(); }

}  // namespace tes::test
