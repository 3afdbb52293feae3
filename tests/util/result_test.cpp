/*
 * Chains halving steps to show TRY unwrapping a value or returning early with the error.
 */
#include <gtest/gtest.h>

#include "util/result.hpp"

namespace {

tes::Result<int> half(int n) {
  if (n % 2) return tes::fail("odd");
  return n / 2;
}

tes::Result<int> quarter(int n) {
  int h = TRY(half(n));
  return TRY(half(h));
}

tes::Status check_even(int n) {
  TRY(half(n));
  return {};
}

}  // namespace

TEST(Result, TryPassesValuesAndReturnsErrors) {
  EXPECT_EQ(quarter(8).value(), 2);
  // 6 halves to 3, so the second step fails; 3 fails in the first.
  EXPECT_EQ(quarter(6).error(), "odd");
  EXPECT_EQ(quarter(3).error(), "odd");
  EXPECT_TRUE(check_even(4).has_value());
  EXPECT_EQ(check_even(5).error(), "odd");
}
