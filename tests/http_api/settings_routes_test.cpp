// The settings routes against a real server: the API's own keys from api_config.json with
// no tab and through a poisoned lock, table keys of the active tab, the four writable keys,
// and the failures without an active tab.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "app/config_files.hpp"
#include "app/tab_database.hpp"
#include "http_api/api_fixture.hpp"
#include "support/event_stream_client.hpp"
#include "support/http_client.hpp"
#include "support/temp_dir.hpp"

namespace tes::http_api {
namespace {

// Sends reads and writes of settings over both protocols and compares status and body exactly.
// Keys of the API itself are answered from api_config.json, so they work with no tab and a
// poisoned lock. Other keys go through the lock to the active tab's database and fail with 500
// when either is unavailable. Writes must name one of four allowed keys; they then change the
// table and are announced on the event stream.
class SettingsRoutes : public test::ApiServerTest {
 protected:
  test::HttpAnswer put_json(std::string body) {
    return send("PUT", "/api/settings/app", std::move(body), {{"Content-Type", "application/json"}});
  }
};

TEST_P(SettingsRoutes, ApiKeysComeFromTheConfigFileWithoutATab) {
  {
    // The guard must go out of scope before the first request, because a request that needs the
    // same lock would wait for it forever. The id is passed as a copy, since closing changes the
    // state it is read from.
    auto guard = app->lock();
    ASSERT_EQ(close_tab_database(*guard, std::string(guard->active_tab_id), false), Status{});
  }
  // 4321 is written to the file alone, not used by the running server, so the answer shows that
  // the file is read.
  ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{true, "", 4321}));
  struct Case {
    const char* target;
    const char* body;
  } cases[] = {
      {"/api/settings/app?key=api_port", R"({"key":"api_port","value":"4321"})"},
      {"/api/settings/app?key=api_token", R"({"key":"api_token","value":""})"},
      {"/api/settings/app?key=api_enabled", R"({"key":"api_enabled","value":"true"})"},
  };
  for (bool poisoned : {false, true}) {
    if (poisoned) app->poison();
    for (const auto& c : cases) {
      auto a = get(c.target);
      EXPECT_EQ(a.status, 200) << c.target;
      EXPECT_EQ(a.body, c.body) << c.target << poisoned;
    }
  }
  app->clear_poison();
  // A changed port shows at once while the server keeps its socket; the token as set.
  ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{true, "tok", 9}));
  auto a = get("/api/settings/app?key=api_port", {{"Authorization", "Bearer tok"}});
  EXPECT_EQ(a.body, R"({"key":"api_port","value":"9"})");
  EXPECT_EQ(get("/api/settings/app?key=api_token", {{"Authorization", "Bearer tok"}}).body,
            R"({"key":"api_token","value":"tok"})");
}

TEST_P(SettingsRoutes, TableKeysAndTheirFailures) {
  // Keys are matched by case: API_ENABLED is not the file key api_enabled, so it is looked up in
  // the table, where a missing row answers null with 200.
  auto upper = get("/api/settings/app?key=API_ENABLED");
  EXPECT_EQ(upper.status, 200);
  EXPECT_EQ(upper.body, R"({"key":"API_ENABLED","value":null})");
  auto missing = get("/api/settings/app");
  EXPECT_EQ(missing.status, 400);
  EXPECT_EQ(missing.body, "Failed to deserialize query string: missing field `key`");

  app->poison();
  EXPECT_EQ(get("/api/settings/app?key=api_port").status, 200);
  for (auto a : {get("/api/settings/app?key=snap_to_grid"), get("/api/settings"),
                 put_json(R"({"key":"snap_to_grid","value":"true"})")}) {
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.body, R"({"error":"DB lock poisoned"})");
  }
  app->clear_poison();
  // Clearing the poison is enough for the same server to answer again.
  EXPECT_EQ(get("/api/settings").status, 200);

  {
    auto guard = app->lock();
    ASSERT_EQ(close_tab_database(*guard, std::string(guard->active_tab_id), false), Status{});
  }
  for (auto a : {get("/api/settings"), get("/api/settings/app?key=snap_to_grid"),
                 put_json(R"({"key":"snap_to_grid","value":"true"})")}) {
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.body, R"({"error":"No active tab"})");
  }
}

TEST_P(SettingsRoutes, OnlyTheFourTableKeysAreWritten) {
  const std::string config = test::read_file(dir / "api_config.json");
  auto refused = put_json(R"({"key":"api_token","value":"x"})");
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body,
            R"({"error":"App setting 'api_token' is not writable via the API. Allowed keys: edge_routing_mode, )"
            R"(snap_to_grid, graph_notes, canvas_bookmarks."})");
  // The refusal must leave the file byte for byte as it was.
  EXPECT_EQ(test::read_file(dir / "api_config.json"), config);

  auto open = GetParam() == &test::http1 ? test::open_event_stream_http1 : test::open_event_stream_http2;
  // The stream is opened before the writes, as an event sent earlier could be missed.
  auto stream = open(server->port(), {.method = "GET", .target = "/api/events"});
  for (const char* value : {"false", "true"}) {
    auto a = put_json(std::string(R"({"key":"snap_to_grid","value":")") + value + "\"}");
    EXPECT_EQ(a.status, 204);
    EXPECT_EQ(a.body, "");
  }
  EXPECT_EQ(get("/api/settings/app?key=snap_to_grid").body, R"({"key":"snap_to_grid","value":"true"})");
  // Two writes of one key leave one row, so the second replaces the value instead of adding a row.
  EXPECT_EQ(active().query_value<std::int64_t>("SELECT count(*) FROM app_settings WHERE key = 'snap_to_grid'").value(),
            1);
  const std::string want = R"(data: {"kind":"settings","action":"updated"})";
  EXPECT_NE(
      stream
          ->read_until([&](const std::string& b) { return b.find(want) != std::string::npos; }, std::chrono::seconds(5))
          .find(want),
      std::string::npos);
  // The change is announced on the stream, while the web view gets no event.
  EXPECT_TRUE(events.sent.empty());
}

TES_INSTANTIATE_OVER_PROTOCOLS(SettingsRoutes);

}  // namespace
}  // namespace tes::http_api
