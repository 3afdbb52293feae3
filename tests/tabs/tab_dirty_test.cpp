#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "app/tab_dirty.hpp"
#include "commands/tabs.hpp"
#include "db/sqlite.hpp"
#include "tabs_fixture.hpp"

namespace tes {
namespace {

// The dirty check hashes a read snapshot with the state lock free: what the hooks below do
// while it hashes takes the lock (a check that held it would never get past them).
int hashes = 0;
int locked_hashes = 0;                           // of those, hashes of the tab's own connection, under the lock
const db::Connection* tab_connection = nullptr;  // the tab's own: a hash of it is one under the lock
std::function<void()> while_hashed;              // run inside each hash of a snapshot

std::optional<std::uint64_t> node_count_hash(db::Connection& conn) {
  ++hashes;
  if (&conn == tab_connection) ++locked_hashes;
  else if (while_hashed) while_hashed();
  auto n = conn.query_value<std::int64_t>("SELECT count(*) FROM nodes");
  return n ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*n)) : std::nullopt;
}

class TabDirtyTest : public test::TabsFixture {
 protected:
  void SetUp() override {
    id = create_tab(shared, events, "A", "p").value().back().id;
    OpenTab& made = tab();
    made.saved_hash = 0;  // saved empty
    made.saved_stamp.reset();
    tab_connection = &made.connection;
    hashes = locked_hashes = 0;
    while_hashed = nullptr;
  }
  void TearDown() override { while_hashed = nullptr; }
  OpenTab& tab() { return state().tabs.at(id); }
  void add_node() {
    static int next = 0;
    auto guard = shared.lock();
    ASSERT_TRUE(guard->tabs.at(id).connection.execute("INSERT INTO nodes (id, title, date_added) VALUES (?1, 't', 'd')",
                                                      "n" + std::to_string(++next)));
  }
  std::string id;
};

TEST_F(TabDirtyTest, WhatLandsWhileTheSnapshotIsHashedIsSeen) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    bool dirty;
    int hashes;
  };
  const Case cases[] = {
      {"nothing: one hash of the snapshot", nullptr, true, 1},
      {"a write: checked again on the new content", [this] { add_node(); }, true, 2},
      {"the write undone: clean again",
       [this] {
         auto guard = shared.lock();
         ASSERT_TRUE(guard->tabs.at(id).connection.exec("DELETE FROM nodes"));
       },
       false, 2},
      {"a save of the content as it stands", [this] { shared.lock()->tabs.at(id).saved_hash = 1; }, false, 1},
      {"another tab made active: the flag is still this tab's", [this] { shared.lock()->active_tab_id = "elsewhere"; },
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    add_node();  // one card more than saved
    bool once = true;
    while_hashed = [&] {
      if (c.meanwhile && std::exchange(once, false)) c.meanwhile();
    };
    ASSERT_TRUE(refresh_active_tab_dirty(shared, node_count_hash));
    EXPECT_EQ(tab().dirty, c.dirty);
    EXPECT_EQ(hashes, c.hashes);
    EXPECT_EQ(locked_hashes, 0);
    // The next check, with nothing written, takes the hash it stored (or the saved content's).
    state().active_tab_id = id;
    ASSERT_TRUE(refresh_active_tab_dirty(shared, node_count_hash));
    EXPECT_EQ(hashes, c.hashes);
    EXPECT_EQ(tab().dirty, c.dirty);
  }
}

TEST_F(TabDirtyTest, WritesDuringEveryCheckEndInOneUnderTheLock) {
  while_hashed = [this] { add_node(); };
  ASSERT_TRUE(refresh_active_tab_dirty(shared, node_count_hash));
  EXPECT_EQ(hashes, 4);  // three snapshots, each written past, then the tab's own connection
  EXPECT_EQ(locked_hashes, 1);
  EXPECT_TRUE(tab().dirty);
  EXPECT_EQ(tab().checked_hash->hash, 3U);
}

TEST_F(TabDirtyTest, AClosedTabOrAPoisonedLockEndsTheCheck) {
  add_node();
  while_hashed = [this] { shared.lock()->tabs.erase(id); };
  ASSERT_TRUE(refresh_active_tab_dirty(shared, node_count_hash));
  EXPECT_TRUE(state().tabs.empty());
  EXPECT_EQ(hashes, 1);
  tab_connection = nullptr;

  shared.poison();
  EXPECT_FALSE(refresh_active_tab_dirty(shared, node_count_hash));
  EXPECT_FALSE(get_tabs(shared));
}

}  // namespace
}  // namespace tes
