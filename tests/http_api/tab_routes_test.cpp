// The tab routes against a real server and real tab databases: the list they answer, the
// web-view events and stream events of the changing routes, refusals that change nothing,
// deleting database files only of a tab closed here, and a failed tabs.json write after a
// change in memory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "app/config_files.hpp"
#include "app/tab_database.hpp"
#include "app/tabs.hpp"
#include "app/tabs_file.hpp"
#include "commands/graph_export.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_fixture.hpp"
#include "records/field_table.hpp"
#include "support/event_stream_client.hpp"
#include "support/file_size_limit.hpp"
#include "support/http_client.hpp"
#include "support/temp_dir.hpp"

namespace tes::http_api {
namespace {

// Drives the tab routes over both protocols and compares the answers with the tab list read
// directly from the shared state. A changing route takes the lock, alters the tabs in memory,
// writes tabs.json, announces the change to the web view and the stream, and answers with the new
// list. A failed write after a change in memory still reaches the web view. The recorded web-view
// events add up across requests, so they are cleared between checks.
constexpr const char* kUuid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

class TabRoutes : public test::ApiServerTest {
 protected:
  std::string start_id() { return app->lock()->active_tab_id; }
  // The guard is a temporary that ends with the expression, so no lock is held when the next
  // request is sent. This also works on a poisoned lock.
  std::string list() { return records::to_text(sorted_tab_infos(*app->lock())); }
  std::string tabs_json() { return test::read_file(dir / "tabs.json"); }
  std::unique_ptr<test::EventStreamClient> stream() {
    auto open = GetParam() == &test::http1 ? test::open_event_stream_http1 : test::open_event_stream_http2;
    return open(server->port(), {.method = "GET", .target = "/api/events"});
  }
  // The two web-view events of a change, with the list as payload.
  void expect_change_events(const std::string& list_json) {
    ASSERT_EQ(events.sent.size(), 2u);
    EXPECT_EQ(events.sent[0], (std::pair<std::string, std::string>{"tabs:changed", list_json}));
    EXPECT_EQ(events.sent[1], (std::pair<std::string, std::string>{"api:graph-changed", "null"}));
    events.sent.clear();
  }
  // Opening the tab directly, not by the route, records no web-view event. The new tab becomes the
  // active one.
  std::string add_tab(const char* name) {
    return open_tab_database(*app->lock(), name, "00000000-0000-0000-0000-000000000001", graph_hash_of).value();
  }
};

TEST_P(TabRoutes, CreateAddsTheActiveTabAfterTheHighestOrder) {
  std::string five = add_tab("Five");
  // Order 5 leaves a gap after the start tab, so the 6 in the answer shows highest plus one, not
  // the number of tabs.
  app->lock()->tabs.at(five).order = 5;
  auto events_stream = stream();
  auto a = post_json("/api/tabs", "{}");
  ASSERT_EQ(a.status, 201) << a.body;
  EXPECT_EQ(*a.header("content-type"), "application/json");
  EXPECT_EQ(a.body, list());
  std::smatch m;
  // The pattern is anchored at the end alone, so the new tab must come last in the list. Its group
  // captures the id, a version 4 UUID, for the database check below.
  const std::regex entry(std::string(R"(\{"id":")") + "(" + kUuid + ")" +
                         R"(","name":"Untitled Project","savePath":null,"order":6,"isActive":true,"dirty":false\}\]$)");
  ASSERT_TRUE(std::regex_search(a.body, m, entry)) << a.body;
  EXPECT_EQ(app->lock()
                ->tabs.at(m[1].str())
                .connection.query_value<std::string>("SELECT value FROM app_settings WHERE key = 'active_preset_id'")
                .value(),
            "00000000-0000-0000-0000-000000000005");
  expect_change_events(a.body);
  const std::string want = R"(data: {"kind":"tab","action":"created"})";
  EXPECT_NE(
      events_stream
          ->read_until([&](const std::string& b) { return b.find(want) != std::string::npos; }, std::chrono::seconds(5))
          .find(want),
      std::string::npos);
}

TEST_P(TabRoutes, CreateTakesGivenTextsAndStartsAtOrderZero) {
  // Closing the start tab empties the list, so the next order is 0. The empty name is kept and
  // does not fall back to "Untitled Project", and the preset id "nope" is not refused.
  ASSERT_EQ(close_tab_database(*app->lock(), start_id(), false), Status{});
  auto a = post_json("/api/tabs", R"({"name":"","presetId":"nope"})");
  ASSERT_EQ(a.status, 201) << a.body;
  EXPECT_TRUE(std::regex_match(
      a.body, std::regex(std::string(R"(\[\{"id":")") + kUuid +
                         R"(","name":"","savePath":null,"order":0,"isActive":true,"dirty":false\}\])")))
      << a.body;
}

TEST_P(TabRoutes, UnreadableBodiesCreateNothing) {
  const std::string before = list();
  EXPECT_EQ(send("POST", "/api/tabs", "", {{"Content-Type", "application/json"}}).status, 400);
  EXPECT_EQ(send("POST", "/api/tabs", "{}", {{"Content-Type", "text/plain"}}).status, 415);
  EXPECT_EQ(list(), before);
  EXPECT_TRUE(events.sent.empty());
}

TEST_P(TabRoutes, ActivateUnknownIsNotFoundAndChangesNothing) {
  const std::string file = tabs_json();
  auto a = post_json("/api/tabs/nope/activate", "");
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(a.body, R"({"error":"Tab 'nope' not found"})");
  EXPECT_EQ(tabs_json(), file);
  EXPECT_TRUE(events.sent.empty());
}

TEST_P(TabRoutes, ActivatingTheActiveTabRewritesAndAnnounces) {
  const std::string start = start_id();
  // With the file gone, its presence afterwards proves that it was written although the active tab
  // stayed the same.
  std::filesystem::remove(dir / "tabs.json");
  auto events_stream = stream();
  auto a = send("POST", "/api/tabs/" + start + "/activate");
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.body, list());
  EXPECT_TRUE(std::filesystem::exists(dir / "tabs.json"));
  expect_change_events(a.body);
  const std::string want = R"(data: {"kind":"tab","action":"activated"})";
  EXPECT_NE(
      events_stream
          ->read_until([&](const std::string& b) { return b.find(want) != std::string::npos; }, std::chrono::seconds(5))
          .find(want),
      std::string::npos);
}

TEST_P(TabRoutes, DeleteMovesTheActiveTabAndEmptiesTheStrip) {
  const std::string start = start_id();
  std::string b = add_tab("B"), c = add_tab("C");  // orders 1 and 2, C active
  auto a = send("DELETE", "/api/tabs/" + c);
  ASSERT_EQ(a.status, 200) << a.body;
  // The start tab takes over although B, with order 1, is nearer to C.
  EXPECT_EQ(app->lock()->active_tab_id, start);
  expect_change_events(a.body);
  for (const auto& id : {start, b}) ASSERT_EQ(send("DELETE", "/api/tabs/" + id).status, 200);
  EXPECT_EQ(send("DELETE", "/api/tabs/whatever").body, "[]");
  auto graph = get("/api/graph");
  EXPECT_EQ(graph.status, 500);
  EXPECT_EQ(graph.body, R"({"error":"No active tab"})");
}

TEST_P(TabRoutes, DeleteRemovesFilesOnlyOfATabItClosed) {
  const std::string start = start_id();
  const std::string kept = add_tab("Kept");
  const auto files_of = [&](const std::string& id) {
    int n = 0;
    for (const char* ext : {".db", ".db-wal", ".db-shm"}) n += std::filesystem::exists(dir / (id + ext));
    return n;
  };
  // SQLite may have no side files at this moment; empty ones make sure the count starts at 3.
  for (const char* ext : {".db-wal", ".db-shm"})
    if (!std::filesystem::exists(dir / (start + ext))) test::write_file(dir / (start + ext), "");
  // These two files belong to no tab. The route decodes the id once: "a%2Fb" becomes "a/b" and
  // would name a/b.db, while "a%252Fb" becomes "a%2Fb" and would name a%2Fb.db. Both must survive.
  test::write_file(dir / "a%2Fb.db", "x");
  std::filesystem::create_directory(dir / "a");
  test::write_file(dir / "a" / "b.db", "x");

  auto bad = send("DELETE", "/api/tabs/" + start + "?deleteDb=1");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body, "Failed to deserialize query string: deleteDb: provided string was not `true` or `false`");
  // The query is read before the tab is closed, so a bad value costs no file.
  EXPECT_EQ(files_of(start), 3);

  const std::string before = list();
  for (const char* id : {"a%2Fb", "a%252Fb"}) {
    auto a = send("DELETE", std::string("/api/tabs/") + id + "?deleteDb=true");
    EXPECT_EQ(a.status, 200) << id;
    EXPECT_EQ(a.body, before) << id;
    // A delete that finds no tab still sends both web-view events, with the unchanged list.
    expect_change_events(before);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "a" / "b.db"));
  EXPECT_TRUE(std::filesystem::exists(dir / "a%2Fb.db"));

  // Closed without deleting, its files stay; a later delete of that id touches nothing.
  ASSERT_EQ(send("DELETE", "/api/tabs/" + kept).status, 200);
  EXPECT_TRUE(std::filesystem::exists(dir / (kept + ".db")));
  ASSERT_EQ(send("DELETE", "/api/tabs/" + kept + "?deleteDb=true").status, 200);
  EXPECT_TRUE(std::filesystem::exists(dir / (kept + ".db")));

  ASSERT_EQ(send("DELETE", "/api/tabs/" + start + "?deleteDb=true").status, 200);
  EXPECT_EQ(files_of(start), 0);
}

TEST_P(TabRoutes, ListGoesOnThroughAPoisonedLockAndPastTheGuard) {
  std::string other = add_tab("Other");
  // The start tab is inactive and marked dirty by hand; the active one gets a node.
  for (auto& [id, tab] : app->lock()->tabs)
    if (id != other) tab.dirty = true;
  // The raw insert sets no flag, so for the active tab dirty must be worked out from its database.
  ASSERT_TRUE(active().execute("INSERT INTO nodes (id, title, date_added) VALUES ('n', 'N', '2025-01-01')"));
  // The API is switched off and has a token, yet a request with a wrong one gets the list: this
  // route is not behind the check.
  ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{false, "s3cret", 57321}));
  app->poison();
  auto a = get("/api/tabs", {{"Authorization", "Bearer wrong"}});
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, list());
  for (const auto& t : sorted_tab_infos(*app->lock())) EXPECT_TRUE(t.dirty) << t.name;
  // Enabled with an empty token, so the changing requests pass the check and reach the poisoned
  // lock.
  ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{true, "", 57321}));
  for (auto changing : {post_json("/api/tabs", "{}"), send("POST", "/api/tabs/" + other + "/activate"),
                        send("DELETE", "/api/tabs/" + other)}) {
    EXPECT_EQ(changing.status, 500);
    EXPECT_EQ(changing.body, R"({"error":"poisoned lock: another task failed inside"})");
  }
  EXPECT_TRUE(events.sent.empty());
}

TEST_P(TabRoutes, AFailedTabsFileWriteAfterAChangeStillTellsTheWindow) {
  const std::string start = start_id();
  std::filesystem::remove(dir / "tabs.json");
  std::filesystem::create_directory(dir / "tabs.json");
  // A folder that is not empty cannot be replaced by a file, so writing tabs.json keeps failing.
  test::write_file(dir / "tabs.json" / "keep", "x");
  // The expected text is taken from a direct save, which fails the same way, so no system message
  // is spelled out here.
  const std::string write_error = save_tabs_file(*app->lock()).error();

  // The order matters, as a case builds on the state left before it: the first adds a tab and
  // makes it active, the second moves back to the start tab, the third finds it active already,
  // the fourth closes it. All five answer with the write error, but events follow only where
  // memory changed.
  struct Case {
    std::string method, target;
    bool changes;
  } cases[] = {
      {"POST", "/api/tabs", true},
      {"POST", "/api/tabs/" + start + "/activate", true},
      {"POST", "/api/tabs/" + start + "/activate", false},  // already active
      {"DELETE", "/api/tabs/" + start, true},
      {"DELETE", "/api/tabs/unknown", false},
  };
  for (const auto& c : cases) {
    auto a = send(c.method, c.target, c.method == "POST" && c.target == "/api/tabs" ? "{}" : "",
                  {{"Content-Type", "application/json"}});
    EXPECT_EQ(a.status, 500) << c.target;
    EXPECT_EQ(a.body, records::to_text(ErrorBody{write_error})) << c.target;
    if (c.changes) expect_change_events(list());
    else EXPECT_TRUE(events.sent.empty()) << c.target;
  }
  EXPECT_EQ(app->lock()->tabs.size(), 1u);  // the new tab stays open and active
}

// On a disk too full for a new database the route is refused, and the failed creation leaves
// nothing in the projects folder: no empty {id}.db stays for later starts to trip over.
TEST_P(TabRoutes, ARefusedCreateLeavesNoDatabaseFileBehind) {
  auto names = [&] {
    std::set<std::string> out;
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) out.insert(entry.path().filename());
    return out;
  };
  const auto before = names();
  const std::string listed = list();
  test::HttpAnswer a;
  {
    // The server runs in this process, so the limit reaches its writes; the block ends it before
    // the checks.
    test::FileSizeLimit full(0);
    a = send("POST", "/api/tabs", R"({"name":"Full"})", {{"Content-Type", "application/json"}});
  }
  EXPECT_EQ(a.status, 500) << a.body;
  EXPECT_EQ(names(), before);
  EXPECT_EQ(list(), listed);
  EXPECT_TRUE(events.sent.empty());
}

TES_INSTANTIATE_OVER_PROTOCOLS(TabRoutes);

}  // namespace
}  // namespace tes::http_api
