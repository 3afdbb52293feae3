#pragma once
// An application state with one active tab whose project database is a real SQLite file in a
// temp folder, brought to the current schema (so the built-in presets' definitions exist).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "db/schema.hpp"
#include "records/node.hpp"
#include "support/temp_dir.hpp"

namespace tes::test {

class NodeFixture : public ::testing::Test {
 protected:
  static constexpr const char* kTab = "tab-1";

  TempDir dir;
  SharedAppState state;

  // One database brought to the schema per test program, copied for each test (bringing a
  // file to the schema takes most of a second).
  static const std::filesystem::path& template_db() {
    static TempDir folder;
    static const std::filesystem::path path = [] {
      std::filesystem::path p = folder / "template.db";
      auto conn = db::Connection::open(p);
      if (!conn || !db::init_schema(*conn) || !conn->exec("PRAGMA wal_checkpoint(TRUNCATE)"))
        throw std::runtime_error("template database");
      return p;
    }();
    return path;
  }

  void SetUp() override {
    std::filesystem::copy_file(template_db(), dir / "tab-1.db");
    auto conn = db::Connection::open(dir / "tab-1.db");
    ASSERT_TRUE(conn) << conn.error();
    auto app = state.lock();
    app->projects_dir = dir.path();
    app->active_tab_id = kTab;
    app->tabs.emplace(kTab, OpenTab{kTab, "Tab", std::nullopt, 0, std::move(*conn), std::nullopt, false});
  }

  // The tab's connection; hold it only between command calls (commands take the lock).
  db::Connection& conn() { return state.lock()->tabs.at(kTab).connection; }

  void exec(const std::string& sql) {
    auto done = conn().exec(sql);
    ASSERT_TRUE(done) << done.error() << " in " << sql;
  }

  std::int64_t count(const std::string& sql) { return conn().query_value<std::int64_t>(sql).value(); }

  std::vector<std::string> texts(const std::string& sql) {
    return conn().query_rows(sql, [](const db::Statement& r) { return r.get<std::string>(0); }).value();
  }

  // Ids of the built-in node parameter definitions (at least two).
  std::vector<std::string> node_def_ids() {
    auto ids = texts("SELECT id FROM node_param_defs ORDER BY id");
    EXPECT_GE(ids.size(), 2u);
    return ids;
  }

  std::string edge_def_id() { return texts("SELECT id FROM edge_param_defs ORDER BY id LIMIT 1").at(0); }

  // A stored node row with the given id and date added; the other columns take defaults.
  void insert_node(const std::string& id, const std::string& date_added = "2025-01-01T00:00:00+00:00") {
    exec("INSERT INTO nodes (id, title, date_added) VALUES ('" + id + "', 'T " + id + "', '" + date_added + "')");
  }

  void insert_edge(const std::string& id, const std::string& source, const std::string& target) {
    exec("INSERT INTO edges (id, source_id, target_id, created_at) VALUES ('" + id + "', '" + source + "', '" + target +
         "', '2025-01-01T00:00:00+00:00')");
  }
};

}  // namespace tes::test
