#pragma once
// The local API over one open tab for the node routes: requests with JSON bodies, rows put
// straight into the tab's database, the nodes read back from answers, and the changes the
// routes announced (web-view events and change-bus events).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/change_bus.hpp"
#include "http_api/api_fixture.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"

namespace tes::test {

constexpr const char* kUuidPattern = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

class NodeRoutesTest : public ApiServerTest {
 protected:
  void SetUp() override {
    ApiServerTest::SetUp();
    receiver.emplace(bus->subscribe());
  }

  HttpAnswer json(std::string method, std::string target, std::string body) {
    return send(std::move(method), std::move(target), std::move(body), {{"Content-Type", "application/json"}});
  }

  void exec(const std::string& sql) {
    auto done = active().exec(sql);
    ASSERT_TRUE(done) << done.error() << " in " << sql;
  }
  std::int64_t count(const std::string& sql) { return active().query_value<std::int64_t>(sql).value(); }
  std::string text(const std::string& sql) { return active().query_value<std::string>(sql).value(); }

  // A stored node row; the other columns take their defaults.
  void add_node(const std::string& id, const std::string& title, const std::string& date_added,
                const std::string& more_columns = "", const std::string& more_values = "") {
    exec("INSERT INTO nodes (id, title, date_added" + more_columns + ") VALUES ('" + id + "', '" + title + "', '" +
         date_added + "'" + more_values + ")");
  }
  void add_edge(const std::string& id, const std::string& source, const std::string& target,
                const std::string& created_at = "2025-01-01T00:00:00Z") {
    exec("INSERT INTO edges (id, source_id, target_id, created_at) VALUES ('" + id + "', '" + source + "', '" + target +
         "', '" + created_at + "')");
  }
  // Ids of the built-in node parameter definitions.
  std::vector<std::string> node_def_ids() {
    return active()
        .query_rows("SELECT id FROM node_param_defs ORDER BY id",
                    [](const db::Statement& r) { return r.get<std::string>(0); })
        .value();
  }

  static TesNode node_of(const HttpAnswer& a) {
    auto node = records::decode_json<TesNode>(a.body);
    EXPECT_TRUE(node) << a.body;
    return node ? *node : TesNode{};
  }
  static std::vector<TesNode> nodes_of(const HttpAnswer& a) {
    auto nodes = records::decode_json<std::vector<TesNode>>(a.body);
    EXPECT_TRUE(nodes) << a.body;
    return nodes ? *nodes : std::vector<TesNode>{};
  }
  static std::vector<std::string> ids_of(const std::vector<TesNode>& nodes) {
    std::vector<std::string> ids;
    for (const auto& n : nodes) ids.push_back(n.id);
    return ids;
  }

  // The "api:graph-changed" events sent to the web view so far (every one with no payload).
  std::size_t graph_events() const {
    std::size_t n = 0;
    for (const auto& [name, payload] : events.sent) {
      EXPECT_EQ(name, "api:graph-changed");
      EXPECT_EQ(payload, "null");
      ++n;
    }
    return n;
  }
  // The change-bus events since the last call, as "kind/action".
  std::vector<std::string> changes() {
    std::vector<std::string> out;
    while (auto e = receiver->try_recv()) out.push_back(e->kind + "/" + e->action);
    return out;
  }

  std::optional<ChangeReceiver> receiver;
};

}  // namespace tes::test
