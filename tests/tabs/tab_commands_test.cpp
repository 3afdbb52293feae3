/*
 * Drives the tab commands and checks the places where a change can show: the returned list, the
 * state in memory, tabs.json and the recorded events. A successful create, close, rename, switch
 * or save-path change is expected to update the state, write the file and then send the new list,
 * in that order, so a failed write leaves the change in memory but sends nothing. Dirty marks are
 * the exception: they neither write nor announce.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/recent_projects.hpp"
#include "app/tabs.hpp"
#include "app/tabs_file.hpp"
#include "commands/tabs.hpp"
#include "db/sqlite.hpp"
#include "records/field_table.hpp"
#include "support/temp_dir.hpp"
#include "tabs_fixture.hpp"
#include "util/result.hpp"

namespace tes {
namespace {

using TabCommandsTest = test::TabsFixture;

// Keeps the list's own order, so comparing the result also checks the sorting.
std::vector<std::string> names(const TabList& list) {
  std::vector<std::string> out;
  for (const auto& tab : list) out.push_back(tab.name);
  return out;
}

// The reference points into `list`, so a list returned by a command may be passed directly only if
// the result is used within the same expression. An unknown name throws, which fails the test with
// that name.
const TabInfo& info(const TabList& list, const std::string& name) {
  for (const auto& tab : list)
    if (tab.name == name) return tab;
  throw std::runtime_error("no tab " + name);
}

class TabStrip : public TabCommandsTest {
 protected:
  // Two tabs, A (order 0) and B (order 1, active); events cleared.
  void SetUp() override {
    // The new tab is last because the list is sorted by order and a new tab gets the highest one.
    a = create_tab(shared, events, "A", "p").value().back().id;
    b = create_tab(shared, events, "B", "p").value().back().id;
    events.sent.clear();
  }
  std::string a, b;
};

TEST_F(TabCommandsTest, CreateAndCloseAnnounceTheList) {
  TabList one = create_tab(shared, events, "First", "00000000-0000-0000-0000-000000000002").value();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0].is_active);
  EXPECT_EQ(one[0].order, 0u);
  ASSERT_EQ(events.sent.size(), 1u);
  EXPECT_EQ(events.sent[0].first, "tabs:changed");
  EXPECT_EQ(events.sent[0].second, records::to_text(one));

  // With `true` the tab's database file is deleted as well; the later case that passes `false`
  // finds it still there.
  TabList none = close_tab(shared, events, one[0].id, true).value();
  EXPECT_TRUE(none.empty());
  // Closing the last tab leaves an empty id as the active one, and that is also what the file
  // stores.
  EXPECT_EQ(state().active_tab_id, "");
  EXPECT_FALSE(std::filesystem::exists(dir / (one[0].id + ".db")));
  ASSERT_EQ(events.sent.size(), 2u);
  EXPECT_EQ(events.sent[1].second, "[]");
  EXPECT_EQ(file("tabs.json"), "{\n  \"activeTabId\": \"\",\n  \"tabs\": []\n}");
}

TEST_F(TabStrip, UnknownIdsAreNotFoundAndChangeNothing) {
  const std::string before = file("tabs.json");
  const std::vector<std::pair<const char*, std::function<Result<TabList>()>>> cases = {
      {"rename_tab", [&] { return rename_tab(shared, events, "nope", "X"); }},
      {"switch_tab", [&] { return switch_tab(shared, events, "nope"); }},
      {"set_tab_save_path", [&] { return set_tab_save_path(shared, events, "nope", "/x.tessarin"); }},
      {"switch_tab (case)", [&] { return switch_tab(shared, events, "NOPE"); }},
  };
  // Set in memory only, so tabs.json still equals `before`. It is the path that the
  // set_tab_save_path case asks for: looking for its owner before finding the tab would clear it
  // from A.
  state().tabs.at(a).save_path = "/x.tessarin";
  for (const auto& [name, run] : cases) {
    SCOPED_TRACE(name);
    auto answer = run();
    ASSERT_FALSE(answer);
    // Ids are compared with their letter case, and the message repeats the id as it was given.
    EXPECT_EQ(answer.error(),
              std::string(name) == "switch_tab (case)" ? "Tab 'NOPE' not found" : "Tab 'nope' not found");
  }
  EXPECT_TRUE(events.sent.empty());
  EXPECT_EQ(file("tabs.json"), before);
  EXPECT_EQ(names(sorted_tab_infos(state())), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(state().active_tab_id, b);
  // The save path of another tab is looked at only once the tab is found.
  EXPECT_EQ(state().tabs.at(a).save_path, "/x.tessarin");
}

TEST_F(TabStrip, RenameAndSwitchWriteAndAnnounce) {
  TabList renamed = rename_tab(shared, events, a, "").value();  // an empty name is stored
  EXPECT_EQ(info(renamed, "").id, a);
  EXPECT_NE(file("tabs.json").find("\"name\": \"\""), std::string::npos);

  TabList same = switch_tab(shared, events, b).value();  // already active: still written and sent
  EXPECT_TRUE(info(same, "B").is_active);
  TabList switched = switch_tab(shared, events, a).value();
  EXPECT_TRUE(info(switched, "").is_active);
  EXPECT_FALSE(info(switched, "B").is_active);
  EXPECT_EQ(decode_tabs_file_json(file("tabs.json")).value().active_tab_id, a);
  // One event for the rename and one for each switch, including the switch to the tab that was
  // already active.
  ASSERT_EQ(events.sent.size(), 3u);
  EXPECT_EQ(events.sent[2].second, records::to_text(switched));
}

TEST_F(TabStrip, AFailedTabsFileWriteKeepsTheChangeWithoutAnEvent) {
  std::filesystem::remove(dir / "tabs.json");
  // A directory under the file's name makes the write fail, whatever the user's permissions.
  std::filesystem::create_directory(dir / "tabs.json");
  EXPECT_EQ(rename_tab(shared, events, a, "Renamed").error(), "Is a directory (os error 21)");
  EXPECT_EQ(switch_tab(shared, events, a).error(), "Is a directory (os error 21)");
  // The state was changed before the write was tried and is not rolled back.
  EXPECT_EQ(state().tabs.at(a).name, "Renamed");
  EXPECT_EQ(state().active_tab_id, a);
  EXPECT_TRUE(events.sent.empty());

  std::filesystem::remove(dir / "tabs.json");
  ASSERT_TRUE(set_tab_dirty(shared, b, true));  // writes nothing
  EXPECT_FALSE(std::filesystem::exists(dir / "tabs.json"));
  // Tab A is already active, so this changes nothing itself; it writes the whole state, and the
  // earlier rename goes with it.
  ASSERT_TRUE(switch_tab(shared, events, a));  // the next write persists the earlier change
  EXPECT_NE(file("tabs.json").find("\"Renamed\""), std::string::npos);
}

TEST_F(TabStrip, DirtyMarksStayOffTheActiveTabAndAreRecomputedOnIt) {
  // An unknown id is no error here, unlike in rename and switch: the list comes back as it was.
  TabList unchanged = set_tab_dirty(shared, "nope", true).value();
  EXPECT_EQ(unchanged, sorted_tab_infos(state()));
  EXPECT_FALSE(info(unchanged, "A").dirty);
  EXPECT_FALSE(info(unchanged, "B").dirty);

  EXPECT_TRUE(info(set_tab_dirty(shared, a, true).value(), "A").dirty);  // not the active tab
  // The answer shows the mark just given even on the active tab; the recomputation comes with
  // get_tabs below.
  EXPECT_TRUE(info(set_tab_dirty(shared, b, true).value(), "B").dirty);
  TabList listed = get_tabs(shared).value();
  EXPECT_TRUE(info(listed, "A").dirty);  // only the active tab is recomputed
  // Nothing was written to B, so the recomputed flag depends on whether it has a saved hash:
  // without one it is dirty, with one it is clean. The mark set above does not survive.
  EXPECT_EQ(info(listed, "B").dirty, !state().tabs.at(b).saved_hash.has_value());
  EXPECT_TRUE(events.sent.empty());
}

TEST_F(TabStrip, OneGraphFileBelongsToOneTab) {
  const std::string file_a = (dir / "a.tessarin").string();
  test::write_file(file_a, "{}");
  ASSERT_TRUE(set_tab_save_path(shared, events, a, file_a));
  EXPECT_EQ(state().tabs.at(a).save_path, file_a);

  // The same existing file written another way takes it over.
  const std::string other_way = (dir / "sub" / ".." / "." / "a.tessarin").string();
  // Must exist before the call, since the system can resolve "sub/.." only through a real
  // directory.
  std::filesystem::create_directory(dir / "sub");
  TabList moved = set_tab_save_path(shared, events, b, other_way).value();
  EXPECT_EQ(info(moved, "A").save_path, std::nullopt);
  // The path is stored as it was written, not in a normalised form.
  EXPECT_EQ(info(moved, "B").save_path, other_way);
  EXPECT_EQ(events.sent.back().second, records::to_text(moved));

  // Files that do not exist match by equal text only.
  const std::string ghost = (dir / "ghost.tessarin").string();
  ASSERT_TRUE(set_tab_save_path(shared, events, a, ghost));
  // It names the same place as `ghost`, but with no file to compare, the differing text keeps the
  // two apart and A keeps its path.
  ASSERT_TRUE(set_tab_save_path(shared, events, b, (dir / "sub" / ".." / "ghost.tessarin").string()));
  EXPECT_EQ(state().tabs.at(a).save_path, ghost);
  TabList taken = set_tab_save_path(shared, events, b, ghost).value();
  EXPECT_EQ(info(taken, "A").save_path, std::nullopt);

  // No path clears this tab only.
  ASSERT_TRUE(set_tab_save_path(shared, events, a, file_a));
  // B gives up `ghost` while A keeps the path it has just been given; clearing takes nothing from
  // other tabs.
  TabList cleared = set_tab_save_path(shared, events, b, std::nullopt).value();
  EXPECT_EQ(info(cleared, "B").save_path, std::nullopt);
  EXPECT_EQ(info(cleared, "A").save_path, file_a);
  EXPECT_EQ(decode_tabs_file_json(file("tabs.json")).value().tabs.size(), 2u);
}

TEST_F(TabStrip, ClosingASavedTabRecordsItAndActivatesTheLowestOrder) {
  ASSERT_TRUE(set_tab_save_path(shared, events, b, "/maps/b.tessarin"));
  // B was active with order 1, so A with order 0 becomes active. B's name and save path go to the
  // recent list, though no file exists at that path.
  TabList left = close_tab(shared, events, b, false).value();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].is_active);
  EXPECT_TRUE(std::filesystem::exists(dir / (b + ".db")));
  EXPECT_EQ(load_recent_projects(dir.path()), (std::vector<RecentProject>{{"B", "/maps/b.tessarin"}}));
  TabList again = close_tab(shared, events, "nope", false).value();  // nothing to close: list unchanged
  EXPECT_EQ(again, left);
}

TEST_F(TabCommandsTest, NextTabOrder) {
  EXPECT_EQ(next_tab_order(state()), 0u);
  // Orders 0, 3 and 1 give 4: one past the highest, neither the number of tabs (3) nor the free
  // place (2).
  for (std::uint64_t order : {0u, 3u, 1u}) {
    std::string id = "t" + std::to_string(order);
    // Put into the state directly, because create_tab would choose the orders itself.
    state().tabs.emplace(id, OpenTab{id, id, std::nullopt, order, db::Connection::open(dir / (id + ".db")).value(),
                                     std::nullopt, false});
  }
  EXPECT_EQ(next_tab_order(state()), 4u);
}

TEST_F(TabCommandsTest, APoisonedLockAnswersItsText) {
  // Poisoned before any tab exists, so the empty state and event list below show that each command
  // stopped at the lock.
  shared.poison();
  const std::string poisoned = "poisoned lock: another task failed inside";
  EXPECT_EQ(get_tabs(shared).error(), poisoned);
  EXPECT_EQ(create_tab(shared, events, "X", "p").error(), poisoned);
  EXPECT_EQ(set_tab_dirty(shared, "x", true).error(), poisoned);
  EXPECT_EQ(close_tab(shared, events, "x", false).error(), poisoned);
  EXPECT_TRUE(state().tabs.empty());
  EXPECT_TRUE(events.sent.empty());
}

}  // namespace
}  // namespace tes
