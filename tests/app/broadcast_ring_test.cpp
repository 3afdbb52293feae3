/*
 * Pins what a receiver of a bounded ring sees when it falls behind and when the ring is closed.
 */
#include "app/broadcast_ring.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tes {
namespace {

using Recv = RingRecv<std::string>;

TEST(BroadcastRing, ReceiverBehindByMoreThanTheCapacityIsToldItsLoss) {
  BroadcastRing<std::string> ring(2);
  auto slow = ring.subscribe();
  // Four sends into room for two push out m1 and m2, so the first read reports 2 missed and the
  // next one resumes at m3.
  for (const char* text : {"m1", "m2", "m3", "m4"}) ring.send(text);
  auto first = slow.recv();
  EXPECT_EQ(first.kind, Recv::Kind::Lagged);
  EXPECT_EQ(first.missed, 2u);
  EXPECT_EQ(slow.recv().value, "m3");
  EXPECT_EQ(slow.recv().value, "m4");
  EXPECT_EQ(slow.recv().kind, Recv::Kind::Empty);
  // Exactly the capacity behind is no loss.
  ring.send("m5");
  ring.send("m6");
  EXPECT_EQ(slow.recv().value, "m5");
}

TEST(BroadcastRing, CloseWakesEveryReceiverWhichReadsWhatIsHeldThenTheEnd) {
  BroadcastRing<std::string> ring;
  auto a = ring.subscribe();
  auto b = ring.subscribe();
  int wakes = 0;
  a.on_ready([&] { ++wakes; });
  b.on_ready([&] { ++wakes; });
  ring.send("held");
  ring.close();
  // Two receivers, each woken once by the send and once by the close; the second close below adds
  // none.
  EXPECT_EQ(wakes, 4);
  EXPECT_TRUE(ring.closed());
  EXPECT_EQ(ring.send("late"), 0u);
  EXPECT_EQ(a.recv().value, "held");
  EXPECT_EQ(a.recv().kind, Recv::Kind::Closed);
  EXPECT_EQ(ring.subscribe().recv().kind, Recv::Kind::Closed);
  ring.close();
  EXPECT_EQ(wakes, 4);
}

}  // namespace
}  // namespace tes
