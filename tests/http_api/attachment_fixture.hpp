#pragma once
// The local API over one open tab with the nodes A and B, for the link, region and media
// routes; a second server for the same state that serves as the hosted-session server does
// (64 MiB bodies, the join token "tok", the change publisher, a session state); and what the
// routes announced.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "http_api/change_publisher.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/node_routes_fixture.hpp"
#include "http_api/require_session_token.hpp"

namespace tes::test {

class AttachmentRoutesTest : public NodeRoutesTest {
 protected:
  void SetUp() override {
    NodeRoutesTest::SetUp();
    add_node("A", "A", "2025-01-01T00:00:00Z");
    add_node("B", "B", "2025-01-01T00:00:01Z");
  }

  // Starts the session server with the routes `add` registers on its state.
  template <class Add>
  void serve_session(Add add) {
    session_state = http_api::ApiState{&events, app, bus, http_readers::kSessionBodyLimit,
                                       std::make_shared<http_api::SessionServerState>()};
    http_api::Router router;
    add(router, session_state);
    auto bound = net::HttpServer::bind("127.0.0.1", 0, {.body_limit = http_readers::kSessionBodyLimit});
    ASSERT_TRUE(bound) << bound.error();
    session_server = std::move(*bound);
    session_server->start(http_api::require_session_token(
        "tok", http_api::publish_api_change(session_state, http_api::to_handler(std::move(router)))));
  }
  HttpAnswer session(std::string method, std::string target, std::string body = {},
                     std::string content_type = "application/json") {
    std::vector<net::Header> headers{{"Authorization", "Bearer tok"}};
    if (!content_type.empty()) headers.push_back({"Content-Type", std::move(content_type)});
    return GetParam()(session_server->port(), {.method = std::move(method),
                                               .target = std::move(target),
                                               .headers = std::move(headers),
                                               .body = std::move(body)});
  }

  // What was announced since the last look: "changed" for each "api:graph-changed", then
  // each change-bus event as kind/action.
  std::string announced() {
    std::string out;
    for (std::size_t i = graph_events(); i > 0; --i) out += "changed ";
    events.sent.clear();
    for (const auto& c : changes()) out += c + " ";
    return out;
  }

  template <class T>
  static std::vector<T> list_of(const HttpAnswer& a) {
    auto list = records::decode_json<std::vector<T>>(a.body);
    EXPECT_TRUE(list) << a.body;
    return list ? std::move(*list) : std::vector<T>{};
  }
  static std::string without_uuids(const std::string& text) {
    return std::regex_replace(text, std::regex(kUuidPattern), "<uuid>");
  }
  static std::string id_in(const HttpAnswer& a) {
    std::smatch id;
    EXPECT_TRUE(std::regex_search(a.body, id, std::regex(kUuidPattern))) << a.body;
    return id.str();
  }

  http_api::ApiState session_state;
  std::unique_ptr<net::HttpServer> session_server;
};

}  // namespace tes::test
