/*
 * Draws 200 ids from each generator and checks their text form and that none repeats.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "util/random.hpp"

namespace {

TEST(Random, IdsHaveTheirFormAndAreDistinct) {
  struct Case {
    const char* name;
    std::string (*make)();
    const char* form;
  } cases[] = {
      // Version 4 in the third group, the RFC 4122 variant in the fourth.
      {"uuid", tes::new_uuid_v4, "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"},
      {"hex", tes::random_hex_id, "[0-9a-f]{32}"},
  };
  for (const auto& c : cases) {
    const std::regex form(c.form);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
      const std::string id = c.make();
      // regex_match must cover the whole id, so a wrong length or stray character fails too.
      ASSERT_TRUE(std::regex_match(id, form)) << c.name << " " << id;
      seen.insert(id);
    }
    // The set drops duplicates, so one repeat would leave 199.
    EXPECT_EQ(seen.size(), 200u) << c.name;
  }
}

}  // namespace
