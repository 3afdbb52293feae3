// Every node route through the handler frame: no active tab and a poisoned lock answer 500
// with their texts, and nothing is announced.
#include <gtest/gtest.h>

#include "app/app_state.hpp"
#include "http_api/api_fixture.hpp"
#include "http_api/node_routes_fixture.hpp"

namespace tes::http_api {
namespace {

// Puts the shared state into one of two failures, sends the same list of requests through each,
// and undoes the failure before the next. Once both rounds are over, the tab's database and the
// two event channels are checked for traces, which needs the active tab back in place.
class NodeRouteFrame : public test::NodeRoutesTest {};

TEST_P(NodeRouteFrame, NoTabAndPoisonedLockOnEveryRoute) {
  struct Route {
    const char* method;
    const char* target;
    const char* body;
  } routes[] = {
      {"GET", "/api/nodes", ""},
      {"GET", "/api/nodes?externalId=k", ""},
      {"GET", "/api/nodes/n", ""},
      {"GET", "/api/nodes/n/edges", ""},
      {"GET", "/api/nodes/n/neighbors", ""},
      {"POST", "/api/nodes", R"({"title":"A","x":0,"y":0})"},
      {"POST", "/api/nodes/batch", "[]"},
      {"PUT", "/api/nodes", R"({"externalId":"k"})"},
      {"PATCH", "/api/nodes/n", "{}"},
      {"PATCH", "/api/nodes/batch-positions", "[]"},
      {"DELETE", "/api/nodes/n", ""},
  };
  struct Failure {
    const char* name;
    void (*setup)(SharedAppState&);
    const char* error;
  } failures[] = {
      {"no active tab", [](SharedAppState& s) { s.lock()->active_tab_id = "gone"; }, R"({"error":"No active tab"})"},
      {"poisoned lock", [](SharedAppState& s) { s.poison(); }, R"({"error":"DB lock poisoned"})"},
  };
  // Copied out before the loop, since the first failure overwrites the id with "gone".
  const std::string tab = app->lock()->active_tab_id;
  for (const auto& f : failures) {
    f.setup(*app);
    for (const auto& r : routes) {
      // An empty body starts with its terminating zero, so the GET and DELETE rows go out through
      // send with no body, while "{}" and "[]" count as bodies and go out as JSON.
      auto a = r.body[0] ? json(r.method, r.target, r.body) : send(r.method, r.target);
      EXPECT_EQ(a.status, 500) << f.name << " " << r.method << " " << r.target;
      EXPECT_EQ(a.body, f.error) << f.name << " " << r.method << " " << r.target;
    }
    // Both undo steps run after either failure, so a setup needs no undo of its own.
    app->clear_poison();
    app->lock()->active_tab_id = tab;
  }
  EXPECT_EQ(count("SELECT count(*) FROM nodes"), 0);
  EXPECT_TRUE(events.sent.empty());
  EXPECT_TRUE(changes().empty());
}

TES_INSTANTIATE_OVER_PROTOCOLS(NodeRouteFrame);

}  // namespace
}  // namespace tes::http_api
