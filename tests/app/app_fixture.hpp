#pragma once
// An AppState over a temp projects folder, with tabs opened on real database files.
#include <gtest/gtest.h>

#include <string>

#include "app/app_state.hpp"
#include "support/temp_dir.hpp"

namespace tes::test {

class AppFixture : public ::testing::Test {
 protected:
  TempDir dir;
  AppState state{"", dir.path(), {}};

  OpenTab& add_tab(const std::string& id, std::uint64_t order, std::optional<std::string> save_path = {}) {
    auto conn = db::Connection::open(dir / (id + ".db")).value();
    auto [it, _] = state.tabs.insert_or_assign(
        id, OpenTab{id, "Tab " + id, std::move(save_path), order, std::move(conn), std::nullopt, false});
    return it->second;
  }
  std::string file(const std::string& name) const { return read_file(dir / name); }
};

}  // namespace tes::test
