/*
 * Builds a fresh server for each test in a fixed order: the config with its token is saved, a tab
 * is opened in the shared state, and only then does the server start. The clients take the actual
 * port from `port`.
 */
#pragma once
// The local API switched on with a token, over one tab, on a free loopback port: what the
// hostile-client suites attack.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/config_files.hpp"
#include "app/tab_database.hpp"
#include "commands/graph_export.hpp"
#include "http_api/api_state.hpp"
#include "http_api/local_api_server.hpp"
#include "net/http_server.hpp"
#include "support/temp_dir.hpp"

namespace tes::http_api::test_fixture {

inline constexpr const char* kToken = "s3cret";

class GuardedLocalApi : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_shared<SharedAppState>(AppState{"", dir.path(), {}});
    ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{true, kToken, 57321}));
    auto opened = open_tab_database(*app->lock(), "Start", "00000000-0000-0000-0000-000000000001", graph_hash_of);
    ASSERT_TRUE(opened) << opened.error();
    auto started = start_local_api(ApiState{nullptr, app, bus}, 0);
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
    port = server->port();
  }

  // Members are destroyed in reverse order, so the server goes first, before the fixture gives up
  // the bus, the app state and finally the folder they work on.
  test::TempDir dir;
  std::shared_ptr<SharedAppState> app;
  std::shared_ptr<ChangeBus> bus = std::make_shared<ChangeBus>();
  std::unique_ptr<net::HttpServer> server;
  std::uint16_t port = 0;
};

}  // namespace tes::http_api::test_fixture
