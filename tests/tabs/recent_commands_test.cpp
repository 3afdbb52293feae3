/*
 * Runs the recent-project commands against a temporary directory and compares their answers with
 * what load_recent_projects reads back from recent.json. Together the cases fix the list's rules:
 * newest first, one entry per exact path, ten at most, and a file that is rewritten only when its
 * content changes through a removal or a recording.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/recent_projects.hpp"
#include "commands/recent.hpp"
#include "records/field_table.hpp"
#include "support/temp_dir.hpp"
#include "tabs_fixture.hpp"

namespace tes {
namespace {

using RecentCommandsTest = test::TabsFixture;

TEST_F(RecentCommandsTest, ListsInFileOrderAndMarksGoneFiles) {
  EXPECT_TRUE(get_recent_projects(shared).value().empty());

  const std::string kept = (dir / "kept.tessarin").string();
  const std::string gone = (dir / "gone.tessarin").string();
  test::write_file(kept, "{}");
  test::write_file(gone, "{}");
  ASSERT_TRUE(record_recent_project(shared, "Gone", gone));
  ASSERT_TRUE(record_recent_project(shared, "Kept", kept));
  ASSERT_TRUE(record_recent_project(shared, "Folder", dir.path().string()));
  // Removed after recording, so the entry exists and only its `missing` flag changes. The
  // directory recorded above counts as present.
  std::filesystem::remove(gone);

  auto listed = get_recent_projects(shared).value();
  EXPECT_EQ(listed, (std::vector<RecentProjectInfo>{
                        {"Folder", dir.path().string(), false}, {"Kept", kept, false}, {"Gone", gone, true}}));
  EXPECT_EQ(records::to_text(listed[2]), R"({"name":"Gone","path":")" + gone + R"(","missing":true})");
  EXPECT_EQ(load_recent_projects(dir.path()).size(), 3u);  // the gone entry stays listed
}

TEST_F(RecentCommandsTest, RecordingMovesToTheFrontAndKeepsTen) {
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(record_recent_project(shared, "P" + std::to_string(i), "/p" + std::to_string(i)));
  // The path is the key: P3 moves to the front under its new name, and the list stays at ten,
  // Again, P9 to P4, P2 to P0.
  ASSERT_TRUE(record_recent_project(shared, "Again", "/p3"));
  auto list = load_recent_projects(dir.path());
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front(), (RecentProject{"Again", "/p3"}));

  // As a new path this makes eleven entries, so the last one is cut.
  ASSERT_TRUE(record_recent_project(shared, "Upper", "/P9"));  // another letter case is another path
  list = load_recent_projects(dir.path());
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front().path, "/P9");
  EXPECT_EQ(list.back().path, "/p1");  // the oldest, /p0, dropped
}

TEST_F(RecentCommandsTest, RemovingTouchesTheFileOnlyWhenSomethingGoes) {
  // Removing an unlisted path succeeds and does not even create the file.
  ASSERT_TRUE(remove_recent_project(shared, "/none"));
  EXPECT_FALSE(std::filesystem::exists(dir / "recent.json"));

  ASSERT_TRUE(record_recent_project(shared, "A", "/a"));
  ASSERT_TRUE(record_recent_project(shared, "B", "/b"));
  test::write_file(dir / "recent.json", file("recent.json") + "   ");  // marks the file as last written
  const std::string before = file("recent.json");
  // Any rewrite would lose the trailing spaces added above, so equal text proves that "/A" neither
  // matched "/a" nor caused a write.
  ASSERT_TRUE(remove_recent_project(shared, "/A"));
  EXPECT_EQ(file("recent.json"), before);
  ASSERT_TRUE(remove_recent_project(shared, "/a"));
  EXPECT_EQ(load_recent_projects(dir.path()), (std::vector<RecentProject>{{"B", "/b"}}));
}

TEST_F(RecentCommandsTest, ADamagedFileReadsEmptyAndIsReplaced) {
  test::write_file(dir / "recent.json", "not json");
  // Unreadable JSON counts as an empty list, not as an error, and the next recording replaces it.
  EXPECT_TRUE(get_recent_projects(shared).value().empty());
  ASSERT_TRUE(record_recent_project(shared, "A", "/a"));
  EXPECT_EQ(load_recent_projects(dir.path()), (std::vector<RecentProject>{{"A", "/a"}}));
  // Comes last, since from here on the commands answer with the lock's error.
  shared.poison();
  EXPECT_EQ(get_recent_projects(shared).error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(record_recent_project(shared, "B", "/b").error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace tes
