/*
 * Checks that a mutex owning its value records a holder that left by an exception, and that the
 * plain and the checked lock then differ.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "util/poison_mutex.hpp"

namespace {

using tes::PoisonMutex;

TEST(PoisonMutex, ExceptionInsideMarksItPoisoned) {
  PoisonMutex<std::vector<int>> m;
  m.lock()->push_back(1);
  EXPECT_FALSE(m.is_poisoned());

  try {
    auto guard = m.lock();
    guard->push_back(2);
    // Unwinding destroys the guard before the handler runs, so the flag is already set at the
    // check after the block.
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {}
  EXPECT_TRUE(m.is_poisoned());

  // The checked lock refuses with the poisoned text...
  auto refused = m.lock_sound();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(m.lock_sound("DB lock poisoned").error(), "DB lock poisoned");

  // ...while a caller that goes on anyway still reaches the data, the failed holder's
  // change included.
  auto guard = m.lock();
  EXPECT_TRUE(guard.poisoned());
  EXPECT_EQ(*guard, (std::vector<int>{1, 2}));
}

TEST(PoisonMutex, CaughtInsideOrNormalExitStaysSound) {
  PoisonMutex<int> m(5);
  {
    auto guard = m.lock();
    // The exception is caught while the guard still lives, so the guard later ends by normal scope
    // exit.
    try {
      throw std::runtime_error("handled within the scope");
    } catch (const std::runtime_error&) {}
    *guard = 6;
  }
  EXPECT_FALSE(m.is_poisoned());
  auto sound = m.lock_sound();
  ASSERT_TRUE(sound);
  EXPECT_FALSE(sound->poisoned());
  EXPECT_EQ(**sound, 6);
}

TEST(PoisonMutex, GuardMovedOutOfResultStillPoisonsOnFailure) {
  PoisonMutex<int> m;
  try {
    // The temporary result dies with this statement, so only the moved-out guard can witness the
    // throw.
    auto guard = m.lock_sound().value();
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {}
  EXPECT_TRUE(m.is_poisoned());
  m.clear_poison();
  EXPECT_TRUE(m.lock_sound().has_value());
}

TEST(PoisonMutex, SerialisesHolders) {
  PoisonMutex<long> m(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // The temporary guard lasts for the whole expression, so read, increment and write share one
      // lock.
      for (int i = 0; i < 10000; ++i) ++*m.lock();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(*m.lock(), 40000);
}

}  // namespace
