/*
 * Tests the event bus from both ends: send returns how many receivers it reached, and receivers
 * read events in sending order. A receiver counts from subscribe until it is destroyed, and moving
 * it keeps its unread events.
 */
#include "app/change_bus.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace tes {
namespace {

TEST(ChangeBus, SendWithoutReceiverIsDropped) {
  ChangeBus bus;
  EXPECT_EQ(bus.send(change_event("node", "created")), 0u);
  auto late = bus.subscribe();
  EXPECT_FALSE(late.try_recv());
}

TEST(ChangeBus, ReceiversGetEventsInOrderAndLeaveWhenDestroyed) {
  ChangeBus bus;
  auto a = bus.subscribe();
  {
    auto b = bus.subscribe();
    EXPECT_EQ(bus.send(change_event("node", "created")), 2u);
    EXPECT_EQ(b.try_recv(), change_event("node", "created"));
  }
  EXPECT_EQ(bus.receiver_count(), 1u);
  bus.send(change_event("edge", "deleted"));
  EXPECT_EQ(a.try_recv(), change_event("node", "created"));
  auto moved = std::move(a);
  EXPECT_EQ(moved.try_recv(), change_event("edge", "deleted"));
  EXPECT_FALSE(moved.try_recv());
  EXPECT_EQ(bus.receiver_count(), 1u);
}

TEST(ChangeBus, LaggingReceiverSkipsToTheOldestHeld) {
  ChangeBus bus(3);
  auto slow = bus.subscribe();
  // With room for three, five sends push out a1 and a2, so reading resumes at a3 with 2 skipped.
  for (const char* action : {"a1", "a2", "a3", "a4", "a5"}) bus.send(change_event("graph", action));
  EXPECT_EQ(slow.try_recv()->action, "a3");
  EXPECT_EQ(slow.skipped(), 2u);
  EXPECT_EQ(slow.try_recv()->action, "a4");
  EXPECT_EQ(slow.try_recv()->action, "a5");
  EXPECT_FALSE(slow.try_recv());
}

TEST(ChangeBus, WaitingReceiverIsWoken) {
  ChangeBus bus;
  auto r = bus.subscribe();
  std::atomic<int> wakes = 0;
  r.on_ready([&] { ++wakes; });
  EXPECT_FALSE(r.recv_for(std::chrono::milliseconds(1)));
  std::thread sender([&] { bus.send(change_event("tab", "activated")); });
  // The send may come before or during this wait, and both orders pass. The earlier timeout must
  // not call the callback, so one send gives one wake.
  auto got = r.recv_for(std::chrono::seconds(5));
  sender.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->kind, "tab");
  EXPECT_EQ(wakes.load(), 1);
}

}  // namespace
}  // namespace tes
