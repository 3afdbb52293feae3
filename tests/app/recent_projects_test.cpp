/*
 * Drives the list of recent projects through recent.json: a push puts an entry in front and saves,
 * a drop saves when it removed something, and a file that does not parse reads as an empty list.
 * The tests compare the raw text as well as the loaded entries, since when the file is rewritten,
 * and in what form, matters as much as what it holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/recent_projects.hpp"
#include "support/temp_dir.hpp"

namespace tes {
namespace {

using List = std::vector<RecentProject>;

class RecentTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Reads the raw bytes, as put() writes them, without the code under test; paths() goes through
  // load_recent_projects instead.
  std::string text() const { return test::read_file(dir / "recent.json"); }
  void put(const std::string& bytes) { test::write_file(dir / "recent.json", bytes); }
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& p : load_recent_projects(dir.path())) out.push_back(p.path);
    return out;
  }
};

TEST_F(RecentTest, FirstPushCreatesTheFileInItsForm) {
  EXPECT_TRUE(load_recent_projects(dir.path()).empty());
  push_recent_project(dir.path(), "Plan \"A\"", "/home/u/plan.tessarin");
  // The name comes before the path, quotes are escaped and no newline ends the file; an empty list
  // is written as "[]" on one line.
  EXPECT_EQ(text(), "[\n  {\n    \"name\": \"Plan \\\"A\\\"\",\n    \"path\": \"/home/u/plan.tessarin\"\n  }\n]");
  save_recent_projects(dir.path(), {});
  EXPECT_EQ(text(), "[]");
}

TEST_F(RecentTest, PushMovesToFrontDedupesAndCutsAtTen) {
  // Eleven pushes are one more than the list keeps, so /p1, the oldest, falls off the end.
  for (int i = 1; i <= 11; ++i) push_recent_project(dir.path(), "n" + std::to_string(i), "/p" + std::to_string(i));
  EXPECT_EQ(paths(),
            (std::vector<std::string>{"/p11", "/p10", "/p9", "/p8", "/p7", "/p6", "/p5", "/p4", "/p3", "/p2"}));

  push_recent_project(dir.path(), "renamed", "/p9");  // third: moves to the front under the new name
  auto list = load_recent_projects(dir.path());
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list[0], (RecentProject{"renamed", "/p9"}));
  EXPECT_EQ(list[1].path, "/p11");
  EXPECT_EQ(list[2].path, "/p10");

  push_recent_project(dir.path(), "case", "/P9");  // paths compare byte for byte
  EXPECT_EQ(paths().front(), "/P9");
  EXPECT_EQ(paths()[1], "/p9");

  std::string before = text();
  push_recent_project(dir.path(), "case", "/P9");  // same entry again: still saved, unchanged
  EXPECT_EQ(text(), before);
}

TEST_F(RecentTest, HandEditedFilesAreReadAsTheyStand) {
  std::string twelve = "[";
  // With i % 11 the twelfth entry repeats /x0. Loading neither removes the double nor cuts at ten,
  // and the drop takes out both, leaving 12 - 2 = 10.
  for (int i = 0; i < 12; ++i) twelve += std::string(i ? "," : "") + "[\"n\", \"/x" + std::to_string(i % 11) + "\"]";
  put(twelve + "]");
  EXPECT_EQ(load_recent_projects(dir.path()).size(), 12u);  // /x0 twice, 12 entries
  drop_recent_project(dir.path(), "/x0");
  EXPECT_EQ(paths().size(), 10u);
  EXPECT_EQ(paths().front(), "/x1");

  put(R"([["two", "/array"], {"extra": [1, {"a": null}], "path": "/obj", "name": "one"}])");
  EXPECT_EQ(load_recent_projects(dir.path()), (List{{"two", "/array"}, {"one", "/obj"}}));
  push_recent_project(dir.path(), "new", "/new");
  // A push rewrites the whole list in the object form: the array entry becomes an object, the
  // unknown key is gone, and the old order is kept behind the new entry.
  EXPECT_EQ(text(),
            "[\n  {\n    \"name\": \"new\",\n    \"path\": \"/new\"\n  },\n"
            "  {\n    \"name\": \"two\",\n    \"path\": \"/array\"\n  },\n"
            "  {\n    \"name\": \"one\",\n    \"path\": \"/obj\"\n  }\n]");
}

TEST_F(RecentTest, MalformedFilesReadEmptyAndOnlyPushReplacesThem) {
  // One bad entry empties the whole list. Ill-formed UTF-8 counts even in the value of a key that
  // is otherwise ignored, as does a byte order mark before a valid list.
  const char* bad[] = {
      R"([{"name": "a", "path": 5}])",
      R"([{"name": "a", "path": "/a"}] x)",
      R"([{"name": "a", "path": "/a", "path": "/b"}])",
      R"([{"name": "a"}])",
      R"([["a"]])",
      R"([["a", "/a", "/b"]])",
      R"({"name": "a", "path": "/a"})",
      "\xEF\xBB\xBF[]",
      "[{\"name\": \"a\", \"path\": \"/\xFF\"}]",
      "[{\"name\": \"a\", \"path\": \"/a\", \"x\": \"\xC3\"}]",
      "",
  };
  for (const char* content : bad) {
    put(content);
    EXPECT_TRUE(load_recent_projects(dir.path()).empty()) << content;
    // Some of these texts name /a, but a malformed file reads as empty, so there is nothing to
    // remove.
    drop_recent_project(dir.path(), "/a");
    EXPECT_EQ(text(), content) << "a drop that removes nothing leaves the file alone";
  }
  std::filesystem::remove(dir / "recent.json");
  drop_recent_project(dir.path(), "/a");
  EXPECT_FALSE(std::filesystem::exists(dir / "recent.json"));

  put(bad[0]);
  // The push starts from the empty list it read, so the damaged content is replaced and not
  // merged.
  push_recent_project(dir.path(), "b", "/b");
  EXPECT_EQ(load_recent_projects(dir.path()), (List{{"b", "/b"}}));
}

TEST_F(RecentTest, DropSavesOnlyWhenSomethingWasRemoved) {
  // This compact text differs from the form a save writes, so even a save of the same two entries
  // would show.
  put(R"([{"name":"a","path":"/a"},{"name":"b","path":"/b"}])");
  drop_recent_project(dir.path(), "/zzz");
  EXPECT_EQ(text(), R"([{"name":"a","path":"/a"},{"name":"b","path":"/b"}])");
  drop_recent_project(dir.path(), "/a");
  EXPECT_EQ(text(), "[\n  {\n    \"name\": \"b\",\n    \"path\": \"/b\"\n  }\n]");

  List list{{"x", "/1"}, {"y", "/2"}, {"z", "/1"}};
  // Each entry with the path goes, not just the first: x and z share /1.
  retain_other_recent_projects(list, "/1");
  EXPECT_EQ(list, (List{{"y", "/2"}}));
}

}  // namespace
}  // namespace tes
