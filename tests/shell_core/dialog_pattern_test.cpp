/*
 * Checks the file patterns built for dialogs by running them through fnmatch.
 */
#include "shell_core/dialog_pattern.hpp"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <string_view>

namespace tes::shell {
namespace {

// Flags of 0 keep fnmatch case-sensitive, so matching any case is the pattern's own work.
bool matches(std::string_view ext, const char* name) { return fnmatch(dialog_pattern(ext).c_str(), name, 0) == 0; }

TEST(DialogPattern, MatchesTheExtensionInAnyCase) {
  for (auto name : {"img.jpg", "IMG.JPG", "Photo.Jpg", "a.b.jPg"}) EXPECT_TRUE(matches("jpg", name)) << name;
  for (auto name : {"img.jpeg", "img.png", "jpg", "img.jpg.txt"}) EXPECT_FALSE(matches("jpg", name)) << name;
  EXPECT_TRUE(matches("m4a", "SONG.M4A"));
  EXPECT_TRUE(matches("*", "anything"));
  // Letters become a pair of both cases; digits stay as they are.
  EXPECT_EQ(dialog_pattern("Mp3"), "*.[mM][pP]3");
}

}  // namespace
}  // namespace tes::shell
