/*
 * Exercises opening and closing of tabs against a real folder, where each step touches three
 * things that must agree: the tab map and active id in the shared state, the database files named
 * after the tab id, and the tabs.json list. Tests open tabs either through the code under test or
 * through the fixture's add_tab, which lets them choose ids and orders. They then compare memory
 * with disk after success, after a failed write and after a failed creation. Closing is also
 * checked for its side effects: choosing the next active tab, deleting files on request and
 * recording saved projects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "app/app_state.hpp"
#include "app/recent_projects.hpp"
#include "app/tab_database.hpp"
#include "app/tabs.hpp"
#include "app/tabs_file.hpp"
#include "app_fixture.hpp"
#include "commands/graph_export.hpp"
#include "db/sqlite.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"
#include "util/result.hpp"

namespace tes {
namespace {

using TabDatabaseTest = test::AppFixture;

// Reads the list back through the decoder, so the tests compare fields and don't depend on the
// layout of the text.
TabsFile tabs_json(const test::AppFixture& f, const std::filesystem::path& dir) {
  return decode_tabs_file_json(test::read_file(dir / "tabs.json")).value();
}

TEST_F(TabDatabaseTest, FirstTabIsOrderZeroActiveAndListed) {
  std::string id = open_tab_database(state, "Project 1", "00000000-0000-0000-0000-000000000003", graph_hash_of).value();
  // The pattern is that of a random (version 4) UUID: the third group starts with 4 and the fourth
  // with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(state.active_tab_id, id);
  const OpenTab& tab = state.tabs.at(id);
  EXPECT_EQ(tab.order, 0u);
  EXPECT_EQ(tab.name, "Project 1");
  EXPECT_FALSE(tab.save_path);
  EXPECT_FALSE(tab.dirty);
  EXPECT_TRUE(tab.saved_hash);  // the hash of the new, empty graph
  EXPECT_TRUE(std::filesystem::exists(dir / (id + ".db")));
  EXPECT_EQ(tabs_json(*this, dir.path()), (TabsFile{id, {{id, "Project 1", std::nullopt, 0}}}));

  db::Connection& conn = *active_connection(state).value();
  // The preset id passed to the open call ends up as a setting inside the tab's own database, not
  // in tabs.json.
  EXPECT_EQ(conn.query_value<std::string>("SELECT value FROM app_settings WHERE key = 'active_preset_id'").value(),
            "00000000-0000-0000-0000-000000000003");
  EXPECT_EQ(conn.query_value<std::int64_t>("SELECT count(*) FROM presets").value(), 5);
}

TEST_F(TabDatabaseTest, NewOrderIsOnePastTheLargestOpen) {
  add_tab("a", 0);
  // The gap matters: with orders 0 and 7 the next one is 7 + 1 = 8, whereas counting the open tabs
  // would give 2.
  add_tab("b", 7);
  std::string c = open_tab_database(state, "C", "no-such-preset", graph_hash_of).value();
  EXPECT_EQ(state.tabs.at(c).order, 8u);
  EXPECT_EQ(state.tabs.at(c)
                .connection.query_value<std::string>("SELECT value FROM app_settings WHERE key = 'active_preset_id'")
                .value(),
            "no-such-preset");  // not checked
  ASSERT_EQ(close_tab_database(state, c, true), Status{});
  // Once the tab with order 8 is closed, the largest open order is 7 again, so 8 is handed out a
  // second time. Orders are unique among tabs opened this way, not over time.
  std::string d = open_tab_database(state, "D", "p", graph_hash_of).value();
  EXPECT_EQ(state.tabs.at(d).order, 8u);
}

TEST_F(TabDatabaseTest, FailuresLeaveWhatTheySay) {
  // SQLite creates a missing database file but not a missing folder, so the open fails before any
  // tab is registered.
  AppState elsewhere{"", dir / "missing-folder", {}};
  EXPECT_EQ(open_tab_database(elsewhere, "X", "p", graph_hash_of).error(), "unable to open database file");
  EXPECT_TRUE(elsewhere.tabs.empty());

  std::filesystem::create_directory(dir / "tabs.json");  // tabs.json cannot be written
  auto opened = open_tab_database(state, "Y", "p", graph_hash_of);
  EXPECT_EQ(opened.error(), "Is a directory (os error 21)");
  // The error result carries no id, so the tab has to be found through the map; this check must
  // stop the test before begin() is used on an empty one.
  ASSERT_EQ(state.tabs.size(), 1u);
  EXPECT_EQ(state.active_tab_id, state.tabs.begin()->first);  // open, registered and active
  // Closing follows the same rule as opening: the change in memory stands even when the list can't
  // be written, so an error here doesn't mean that the tab is still open.
  EXPECT_EQ(close_tab_database(state, state.active_tab_id, false).error(), "Is a directory (os error 21)");
  EXPECT_TRUE(state.tabs.empty());
  EXPECT_EQ(state.active_tab_id, "");
}

// A disk too full for the new database: the failed creation leaves no {id}.db (nor its
// companions) behind, and nothing changes in the state or tabs.json.
TEST_F(TabDatabaseTest, AFailedCreationRemovesTheFilesItMade) {
  std::string first = open_tab_database(state, "First", "p", graph_hash_of).value();
  const std::string listed = file("tabs.json");
  // Directory iteration has no fixed order, so the names go into a sorted set. Comparing the whole
  // set also catches leftover journal or WAL files, whatever the new id was.
  auto names = [&] {
    std::set<std::string> out;
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) out.insert(entry.path().filename());
    return out;
  };
  const auto before = names();
  // Declared outside the block so that the result outlives the size limit, which covers just the
  // one call.
  Result<std::string> opened;
  {
    test::FileSizeLimit full(0);
    opened = open_tab_database(state, "Second", "p", graph_hash_of);
  }
  ASSERT_FALSE(opened);
  EXPECT_EQ(names(), before);
  EXPECT_EQ(state.tabs.size(), 1u);
  EXPECT_EQ(state.active_tab_id, first);
  EXPECT_EQ(file("tabs.json"), listed);
}

TEST_F(TabDatabaseTest, ClosingTheLastTabWritesAnEmptyList) {
  std::string id = open_tab_database(state, "Only", "p", graph_hash_of).value();
  ASSERT_EQ(close_tab_database(state, id, false), Status{});
  EXPECT_EQ(state.active_tab_id, "");
  EXPECT_EQ(file("tabs.json"), "{\n  \"activeTabId\": \"\",\n  \"tabs\": []\n}");
  EXPECT_TRUE(std::filesystem::exists(dir / (id + ".db")));  // deleteDb false keeps the file
}

TEST_F(TabDatabaseTest, NextActiveIsTheLowestOrder) {
  for (int round = 0; round < 5; ++round) {
    // Drops the tabs left from the previous round, so that each round starts with the same four
    // ids.
    state.tabs.clear();
    add_tab("active", 0);
    add_tab("three", 3);
    // Two tabs share order 1, and either may become active; the tab with order 3 must lose to
    // both.
    add_tab("one-a", 1);
    add_tab("one-b", 1);
    state.active_tab_id = "active";
    ASSERT_EQ(close_tab_database(state, "active", false), Status{});
    EXPECT_TRUE(state.active_tab_id == "one-a" || state.active_tab_id == "one-b") << state.active_tab_id;
  }
  // The loop leaves "three" and the two tied tabs open, so this close brings the list down to two.
  ASSERT_EQ(close_tab_database(state, "three", false), Status{});  // not active: unchanged
  std::string active = state.active_tab_id;
  EXPECT_EQ(tabs_json(*this, dir.path()).active_tab_id, active);
  EXPECT_EQ(tabs_json(*this, dir.path()).tabs.size(), 2u);
}

TEST_F(TabDatabaseTest, ClosingDeletesTheDatabaseFilesWhenAsked) {
  // The reference points into the tab map, so it must not be used after the close below.
  OpenTab& tab = add_tab("t", 0);
  ASSERT_TRUE(tab.connection.exec("CREATE TABLE x (a); INSERT INTO x VALUES (1);"));
  // Confirms that the write left a WAL file; without it, the later check that the file is gone
  // would prove nothing.
  EXPECT_TRUE(std::filesystem::exists(dir / "t.db-wal"));
  state.active_tab_id = "t";
  ASSERT_EQ(close_tab_database(state, "t", true), Status{});
  for (const char* name : {"t.db", "t.db-wal", "t.db-shm"}) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;

  // An id that is not open (a project closed earlier, say): its files stay.
  add_tab("kept", 0);
  state.active_tab_id = "kept";
  test::write_file(dir / "stray.db", "x");
  test::write_file(dir / "stray.db-shm", "x");
  ASSERT_EQ(close_tab_database(state, "stray", true), Status{});
  EXPECT_TRUE(std::filesystem::exists(dir / "stray.db"));
  EXPECT_TRUE(std::filesystem::exists(dir / "stray.db-shm"));
  EXPECT_EQ(state.active_tab_id, "kept");
  EXPECT_TRUE(load_recent_projects(dir.path()).empty());
}

TEST_F(TabDatabaseTest, IdsThatAreNotPlainFileNamesDeleteNothing) {
  std::filesystem::create_directory(dir / "sub");
  test::write_file(dir / "sub" / "x.db", "x");
  // Adding ".db" to the id "." gives "..db", and adding it to ".." gives "...db". These files are
  // what a close without the name check would delete.
  test::write_file(dir / "..db", "x");
  test::write_file(dir / "...db", "x");
  test::write_file(dir / "a.db", "x");
  // The explicit length keeps the zero byte inside the id; built from the literal alone, the
  // string would end at "a".
  const std::string ids[] = {"sub/x", "sub\\x", "c:x", ".", "..", std::string("a\0b", 3)};
  for (const std::string& id : ids) {
    EXPECT_FALSE(tab_id_names_plain_file(id)) << id;
    // Open under that id (its connection on another file), so only the name check stops it.
    state.tabs.insert_or_assign(
        id, OpenTab{id, "odd", std::nullopt, 0, db::Connection::open(dir / "holder.db").value(), std::nullopt, false});
    ASSERT_EQ(close_tab_database(state, id, true), Status{}) << id;  // the close goes on
  }
  for (const char* name : {"sub/x.db", "..db", "...db", "a.db"})
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_TRUE(tab_id_names_plain_file("6a0f3c1e-1111-4222-8333-944445555666"));
  // A dot within a name is fine; only the ids that are nothing but "." or ".." are refused for
  // their dots.
  EXPECT_TRUE(tab_id_names_plain_file("a.b"));
}

TEST_F(TabDatabaseTest, ClosingASavedTabRecordsItFirstInRecentProjects) {
  // An older entry gives "first in the list" something to be measured against.
  push_recent_project(dir.path(), "old", "/old.tessarin");
  for (bool delete_db : {false, true}) {
    add_tab("s", 0, "/maps/s.tessarin");
    // Both rounds use the same save path under different names. The list goes from [old] to
    // [First, old] to [Second, old]: the entry for a path is replaced, not repeated, which is why
    // the size stays at 2.
    state.tabs.at("s").name = delete_db ? "Second" : "First";
    ASSERT_EQ(close_tab_database(state, "s", delete_db), Status{});
    auto recent = load_recent_projects(dir.path());
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0], (RecentProject{delete_db ? "Second" : "First", "/maps/s.tessarin"}));
  }
  add_tab("u", 0);
  ASSERT_EQ(close_tab_database(state, "u", false), Status{});
  EXPECT_EQ(load_recent_projects(dir.path()).size(), 2u);  // no save path: not recorded
}

}  // namespace
}  // namespace tes
