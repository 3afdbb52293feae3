#pragma once
// The local API on 127.0.0.1 port 0 over a temp projects folder with one open tab on a
// real database, the API switched on without a token, the web-view events recorded and a
// change bus.
// Parameterised by the client that sends: HTTP/1.1 or HTTP/2.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/config_files.hpp"
#include "app/tab_database.hpp"
#include "app/tabs.hpp"
#include "commands/graph_export.hpp"
#include "http_api/local_api_server.hpp"
#include "support/http_client.hpp"
#include "support/temp_dir.hpp"
#include "tabs/tabs_fixture.hpp"

namespace tes::test {

using Send = HttpAnswer (*)(std::uint16_t, const ClientRequest&);

// An application over `projects` with one open tab, and the local API over it on port 0 with
// the API switched on without a token.
inline void open_app_with_local_api(const std::filesystem::path& projects, EventSink& events,
                                    std::shared_ptr<ChangeBus> bus, std::shared_ptr<SharedAppState>& app,
                                    std::unique_ptr<net::HttpServer>& server) {
  app = std::make_shared<SharedAppState>(AppState{"", projects, {}});
  ASSERT_TRUE(save_api_config(projects, ApiConfig{true, "", 57321}));
  auto opened = open_tab_database(*app->lock(), "Start", "00000000-0000-0000-0000-000000000001", graph_hash_of);
  ASSERT_TRUE(opened) << opened.error();
  auto started = http_api::start_local_api(http_api::ApiState{&events, app, std::move(bus)}, 0);
  ASSERT_TRUE(started) << started.error();
  server = std::move(*started);
}

class ApiServerTest : public ::testing::TestWithParam<Send> {
 protected:
  void SetUp() override { open_app_with_local_api(dir.path(), events, bus, app, server); }

  // The open tab's database; use it only while no request runs.
  db::Connection& active() { return *active_connection(*app->lock()).value(); }

  HttpAnswer send(std::string method, std::string target, std::string body = {},
                  std::vector<net::Header> headers = {}) {
    return GetParam()(server->port(), {.method = std::move(method),
                                       .target = std::move(target),
                                       .headers = std::move(headers),
                                       .body = std::move(body)});
  }
  HttpAnswer get(std::string target, std::vector<net::Header> headers = {}) {
    return send("GET", std::move(target), {}, std::move(headers));
  }
  HttpAnswer post_json(std::string target, std::string body) {
    return send("POST", std::move(target), std::move(body), {{"Content-Type", "application/json"}});
  }

  TempDir dir;
  std::shared_ptr<SharedAppState> app;
  RecordingEvents events;
  std::shared_ptr<ChangeBus> bus = std::make_shared<ChangeBus>();
  std::unique_ptr<net::HttpServer> server;
};

inline std::string protocol_name(const ::testing::TestParamInfo<Send>& info) {
  return info.index == 0 ? "Http1" : "Http2";
}

#define TES_INSTANTIATE_OVER_PROTOCOLS(Suite)                                                             \
  INSTANTIATE_TEST_SUITE_P(Protocols, Suite, ::testing::Values(&::tes::test::http1, &::tes::test::http2), \
                           ::tes::test::protocol_name)

}  // namespace tes::test
