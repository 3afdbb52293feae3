#pragma once
// A shared application state over a temp projects folder, with tabs whose databases are
// real files brought to the current schema and seed.
#include <gtest/gtest.h>

#include <string>

#include "app/app_state.hpp"
#include "db/schema.hpp"
#include "support/temp_dir.hpp"

namespace tes::test {

class SettingsFixture : public ::testing::Test {
 protected:
  TempDir dir;
  SharedAppState state{AppState{"", dir.path(), {}}};

  // Opens {id}.db as a tab and makes it active; the connection stays valid while the tab is open.
  db::Connection& open_tab(const std::string& id = "tab") {
    auto conn = db::Connection::open(dir / (id + ".db"));
    EXPECT_TRUE(conn) << conn.error();
    EXPECT_TRUE(db::init_schema(*conn));
    auto guard = state.lock();
    auto [it, _] = guard->tabs.insert_or_assign(
        id, OpenTab{id, "Tab " + id, std::nullopt, 0, std::move(*conn), std::nullopt, false});
    guard->active_tab_id = id;
    return it->second.connection;
  }

  // Runs SQL on a connection and expects it to succeed.
  static void sql(db::Connection& conn, const std::string& text) {
    auto done = conn.exec(text);
    ASSERT_TRUE(done) << done.error() << " in " << text;
  }
  template <class T>
  static T value(db::Connection& conn, const std::string& query) {
    auto got = conn.query_value<T>(query);
    EXPECT_TRUE(got) << got.error() << " in " << query;
    return got.value_or(T{});
  }
};

}  // namespace tes::test
