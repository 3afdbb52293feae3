/*
 * Checks that a panic records where it was thrown, and that its text combines this place with the
 * optional message.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/panic.hpp"

namespace {

TEST(Panic, CarriesTheThrowSiteAndMessage) {
  int line = 0;
  try {
    // The expected line is computed from this one, so the throw must stay directly below it.
    line = __LINE__ + 1;
    throw tes::Panic("database vanished");
  } catch (const tes::Panic& p) {
    EXPECT_EQ(p.where().line(), static_cast<unsigned>(line));
    EXPECT_NE(std::string(p.where().file_name()).find("panic_test.cpp"), std::string::npos);
    ASSERT_TRUE(p.message());
    EXPECT_EQ(*p.message(), "database vanished");
    EXPECT_EQ(p.text(), "panicked at " + p.location_text() + ":\ndatabase vanished");
    // what() has to give the full text with the location, not the bare message.
    EXPECT_STREQ(p.what(), p.text().c_str());
    EXPECT_EQ(p.location_text(), std::string(p.where().file_name()) + ":" + std::to_string(line) + ":" +
                                     std::to_string(p.where().column()));
  }
}

TEST(Panic, WithoutMessageIsOneLine) {
  const tes::Panic p;
  EXPECT_FALSE(p.message());
  EXPECT_EQ(p.text(), "panicked at " + p.location_text());
}

}  // namespace
