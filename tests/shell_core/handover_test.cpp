/*
 * Checks the text form of a working folder and its arguments: one test formats a pair and parses
 * it back, the other feeds the parser raw bytes with empty parts, no bars or a NUL in the middle.
 */
#include "shell_core/handover.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tes::shell {
namespace {

TEST(Handover, FormatsFolderAndArgumentsWithClosingNul) {
  auto text = format_handover("/home/ann", {"/usr/bin/tessarin", "map.tessarin"});
  // The explicit length keeps the closing NUL in the expected text: 40 visible characters plus
  // one.
  EXPECT_EQ(text, std::string("/home/ann|/usr/bin/tessarin|map.tessarin\0", 41));
  auto h = parse_handover(text);
  EXPECT_EQ(h.cwd, "/home/ann");
  EXPECT_EQ(h.args, (std::vector<std::string>{"/usr/bin/tessarin", "map.tessarin"}));
}

TEST(Handover, SplitsAtEveryBarAndStopsAtFirstNul) {
  struct Case {
    std::string bytes;
    std::string cwd;
    std::vector<std::string> args;
  };
  std::vector<Case> cases = {
      {std::string("/w|app|a|b\0ignored|x", 20), "/w", {"app", "a", "b"}},
      {"|app", "", {"app"}},
      {"", "", {}},
      {"/only", "/only", {}},
      {"/w|app||", "/w", {"app", "", ""}},
  };
  for (auto& c : cases) {
    auto h = parse_handover(c.bytes);
    EXPECT_EQ(h.cwd, c.cwd) << c.bytes;
    EXPECT_EQ(h.args, c.args) << c.bytes;
  }
}

}  // namespace
}  // namespace tes::shell
