// The link and region routes against a real server and tab database, over HTTP/1.1 and
// HTTP/2: exact answers, field-by-field changes, not-found texts, foreign keys, order, the
// session server's region restore, and one announcement per success.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "http_api/api_fixture.hpp"
#include "http_api/api_state.hpp"
#include "http_api/attachment_fixture.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/region_routes.hpp"
#include "http_api/router.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"
#include "records/region.hpp"
#include "support/event_stream_client.hpp"
#include "support/http_client.hpp"

namespace tes::http_api {
namespace {

// Adds nothing to the fixture; the class gives these tests a suite name of their own to be
// instantiated under.
class LinkRegionRoutes : public test::AttachmentRoutesTest {};

TEST_P(LinkRegionRoutes, LinksAreAddedChangedListedAndRemoved) {
  auto added = json("POST", "/api/nodes/A/links", R"({"url":""})");
  EXPECT_EQ(added.status, 201);
  // The new id is random, so it is replaced by a fixed word and the rest is compared as exact
  // text, order of keys included.
  EXPECT_EQ(without_uuids(added.body), R"({"id":"<uuid>","nodeId":"A","url":"","label":null})");
  // announced() hands over what was recorded since its last call. The "changed" marks come first,
  // then the kind/action pairs, whatever the order in which they arrived.
  EXPECT_EQ(announced(), "changed link/created ");
  const std::string id = id_in(added);

  auto labelled = json("PATCH", "/api/links/" + id, R"({"url":"https://u","label":"L"})");
  EXPECT_EQ(labelled.status, 200);
  EXPECT_EQ(labelled.body, R"({"id":")" + id + R"(","nodeId":"A","url":"https://u","label":"L"})");
  // A null or absent key keeps the stored value.
  EXPECT_EQ(json("PATCH", "/api/links/" + id, R"({"label":null})").body, labelled.body);
  EXPECT_EQ(json("PATCH", "/api/links/" + id, "{}").body, labelled.body);
  // Three PATCH requests give three of each mark, although the last two changed no value: success
  // is what is announced, not a difference.
  EXPECT_EQ(announced(), "changed changed changed link/updated link/updated link/updated ");

  auto missing = json("PATCH", "/api/links/zzz", "{}");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, R"({"error":"Link 'zzz' not found"})");
  // The node is not looked up first. The insert fails on the foreign key, and the database's own
  // text becomes the answer with status 500.
  auto orphan = json("POST", "/api/nodes/nobody/links", R"({"url":"x"})");
  EXPECT_EQ(orphan.status, 500);
  EXPECT_EQ(orphan.body, R"({"error":"FOREIGN KEY constraint failed"})");
  EXPECT_EQ(announced(), "");
  // The link added at the start is still the one row, so the refused insert left nothing behind.
  EXPECT_EQ(count("SELECT count(*) FROM node_links"), 1);

  // Listed in the order they were added, not by url or label.
  for (const char* url : {"z", "a", "m"}) json("POST", "/api/nodes/B/links", std::string(R"({"url":")") + url + "\"}");
  std::string urls;
  for (const auto& link : list_of<NodeLink>(get("/api/nodes/B/links"))) urls += link.url;
  // The urls were added as z, a, m; sorting by url would have given "amz".
  EXPECT_EQ(urls, "zam");
  EXPECT_EQ(get("/api/nodes/A/links").body, "[" + labelled.body + "]");
  // Reading the links of an unknown node gives an empty list, not a 404, unlike changing an
  // unknown link.
  EXPECT_EQ(get("/api/nodes/nobody/links").body, "[]");
  // Drops the marks of the three links added to B, so that the deletions below are counted alone.
  announced();

  // Deleting an id that does not exist is answered and announced just like a real deletion.
  for (const std::string& gone : {id, std::string("zzz")}) {
    auto removed = send("DELETE", "/api/links/" + gone);
    EXPECT_EQ(removed.status, 204);
    EXPECT_EQ(removed.body, "");
  }
  EXPECT_EQ(announced(), "changed changed link/deleted link/deleted ");
  EXPECT_EQ(get("/api/nodes/A/links").body, "[]");
}

TEST_P(LinkRegionRoutes, RegionsAreCreatedChangedReadAndRemoved) {
  auto created = json("POST", "/api/regions", R"({"title":"R","x":1,"y":2,"width":3,"height":4})");
  EXPECT_EQ(created.status, 201);
  // The creation time comes from the clock, so a pattern is used: it fixes the shape of the time
  // and its +00:00 offset. The numbers went in as whole numbers and come back as 1.0, 2.0 and so
  // on.
  ASSERT_TRUE(std::regex_match(without_uuids(created.body),
                               std::regex(R"(\{"id":"<uuid>","title":"R","x":1\.0,"y":2\.0,"width":3\.0,"height":4\.0,)"
                                          R"("color":null,"zOrder":0,"isLocked":false,"isMinimized":false,)"
                                          R"("createdAt":"20\d\d-\d\d-\d\dT[0-9:.]+\+00:00"\})")))
      << created.body;
  EXPECT_EQ(announced(), "changed region/created ");
  const std::string id = id_in(created);
  EXPECT_EQ(get("/api/regions/" + id).body, created.body);

  // The color is set in the database because the new region has none. Only with a stored value can
  // the PATCH below show that a null keeps it.
  exec("UPDATE regions SET color = '#fff' WHERE id = '" + id + "'");
  auto locked = json("PATCH", "/api/regions/" + id, R"({"isLocked":true,"color":null,"zOrder":-2})");
  EXPECT_EQ(locked.status, 200);
  // Decoded back into a record so that the changed fields and the kept ones can be checked one by
  // one.
  TesRegion region = records::decode_json<TesRegion>(locked.body).value();
  EXPECT_TRUE(region.is_locked);
  EXPECT_EQ(region.color, "#fff");
  EXPECT_EQ(region.z_order, -2);
  EXPECT_EQ(region.title, "R");
  // The flag is stored as the integer 1, not as text.
  EXPECT_EQ(count("SELECT is_locked FROM regions"), 1);
  EXPECT_EQ(json("PATCH", "/api/regions/" + id, "{}").body, locked.body);
  EXPECT_EQ(announced(), "changed changed region/updated region/updated ");

  // A row that cannot be read as a region counts as missing.
  exec("INSERT INTO regions (id, title, x, y, width, height, created_at) VALUES ('odd', 'O', 'left', 0, 1, 1, 't')");
  // "nope" has no row; "odd" has one, but its x holds the text 'left', which cannot be read as a
  // number. Reading and changing must give both the same 404.
  for (const char* missing : {"nope", "odd"}) {
    const std::string want = std::string(R"({"error":"Region ')") + missing + R"(' not found"})";
    auto read = get(std::string("/api/regions/") + missing);
    EXPECT_EQ(read.status, 404) << missing;
    EXPECT_EQ(read.body, want);
    auto patched = json("PATCH", std::string("/api/regions/") + missing, R"({"title":"T"})");
    EXPECT_EQ(patched.status, 404) << missing;
    EXPECT_EQ(patched.body, want);
  }
  EXPECT_EQ(announced(), "");
  // Removed directly in the database, so that the list below holds the one good region and no
  // announcement is added.
  exec("DELETE FROM regions WHERE id = 'odd'");

  EXPECT_EQ(get("/api/regions").body, "[" + locked.body + "]");
  for (const std::string& gone : {id, std::string("nope")})
    EXPECT_EQ(send("DELETE", "/api/regions/" + gone).status, 204);
  EXPECT_EQ(announced(), "changed changed region/deleted region/deleted ");
  EXPECT_EQ(get("/api/regions").body, "[]");
}

TEST_P(LinkRegionRoutes, RoutesWithoutAnActiveTabFail) {
  // The lock is held for this statement alone, so the handlers called below can take it.
  app->lock()->active_tab_id = "";
  struct Case {
    const char* method;
    const char* target;
    const char* body;
  } cases[] = {{"GET", "/api/nodes/A/links", ""},
               {"POST", "/api/nodes/A/links", R"({"url":"x"})"},
               {"PATCH", "/api/links/x", "{}"},
               {"DELETE", "/api/links/x", ""},
               {"GET", "/api/regions", ""},
               {"GET", "/api/regions/x", ""},
               {"PATCH", "/api/regions/x", "{}"},
               {"DELETE", "/api/regions/x", ""},
               {"GET", "/api/nodes/A/media", ""},
               {"PATCH", "/api/media/x", "{}"},
               {"POST", "/api/regions", R"(["R",0,0,1,1,null])"}};
  // The ids named here do not exist, yet the answer is 500 and not 404: the active tab is looked
  // for before the row.
  for (const auto& c : cases) {
    auto a = json(c.method, c.target, c.body);
    EXPECT_EQ(a.status, 500) << c.method << " " << c.target;
    EXPECT_EQ(a.body, R"({"error":"No active tab"})") << c.method << " " << c.target;
  }
  EXPECT_EQ(announced(), "");
}

TEST_P(LinkRegionRoutes, TheSessionServerRestoresARegionInItsPlace) {
  // The restore route is registered on the session server, which is separate from the local API
  // server used by json() and get().
  serve_session(
      [](Router& r, const ApiState& s) { r.route("POST", "/api/regions/restore", with_state(s, api_restore_region)); });
  exec("INSERT INTO regions (id, title, created_at) VALUES ('early', 'E', '2025-01-01T00:00:00+00:00')");
  exec("INSERT INTO regions (id, title, created_at) VALUES ('late', 'L', '2025-03-01T00:00:00+00:00')");
  // This row already has the id to be restored, with another title, a z order of 7 and a creation
  // time later than the other two, so it starts out last in the list.
  exec("INSERT INTO regions (id, title, z_order, created_at) VALUES ('mid', 'old', 7, '2025-09-01T00:00:00+00:00')");
  const std::string body =
      R"({"id":"mid","title":"M","x":1,"y":2,"width":3,"height":4,"color":"#0f0","createdAt":"2025-02-01T00:00:00+00:00"})";
  auto restored = session("POST", "/api/regions/restore", body);
  EXPECT_EQ(restored.status, 200);
  // The row is replaced, not merged: the body gives no zOrder, so the stored 7 becomes 0, and the
  // creation time is the one in the body, not the present.
  EXPECT_EQ(restored.body,
            R"({"id":"mid","title":"M","x":1.0,"y":2.0,"width":3.0,"height":4.0,"color":"#0f0","zOrder":0,)"
            R"("isLocked":false,"isMinimized":false,"createdAt":"2025-02-01T00:00:00+00:00"})");
  // A restore is announced as a creation even where a row with that id was there before.
  EXPECT_EQ(announced(), "changed region/created ");
  std::string order;
  for (const auto& r : list_of<TesRegion>(get("/api/regions"))) order += r.id + " ";
  // The list goes by creation time: January, the restored February, then March.
  EXPECT_EQ(order, "early mid late ");
  // On the local API the word "restore" fits the path of a single region by id, which takes GET,
  // PATCH and DELETE, so a POST there is 405 and not 404.
  EXPECT_EQ(json("POST", "/api/regions/restore", body).status, 405);
}

TEST_P(LinkRegionRoutes, TheEventStreamTellsEachChangeOnce) {
  // The parameter is the plain client function; comparing it picks the stream client of the same
  // protocol.
  auto open = GetParam() == &test::http1 ? test::open_event_stream_http1 : test::open_event_stream_http2;
  auto stream = open(server->port(), {.method = "GET", .target = "/api/events"});
  // The stream must be open before the first change, or its event would be missed and the exact
  // text below could not match.
  ASSERT_EQ(stream->answer().status, 200);
  const std::string link = id_in(json("POST", "/api/nodes/A/links", R"({"url":"u"})"));
  json("PATCH", "/api/links/" + link, "{}");
  send("DELETE", "/api/links/" + link);
  // A region may also be sent as an array, with its values in field order: title, x, y, width,
  // height, and a null last.
  const std::string region = id_in(json("POST", "/api/regions", R"(["R",0,0,1,1,null])"));
  json("PATCH", "/api/regions/" + region, "{}");
  send("DELETE", "/api/regions/" + region);
  const std::string media = id_in(
      json("POST", "/api/nodes/A/media", R"({"nodeId":"A","label":"","src":"s","srcType":"url","mediaType":"image"})"));
  json("PATCH", "/api/media/" + media, "{}");
  send("DELETE", "/api/media/" + media);
  // This change fails and the request after it only reads, so neither may add an event to the
  // stream.
  json("PATCH", "/api/media/nope", "{}");
  get("/api/regions");
  // Three kinds times three actions make nine events, in the order of the requests above, the
  // first being data: {"kind":"link","action":"created"}.
  std::string want;
  for (const char* kind : {"link", "region", "media"})
    for (const char* action : {"created", "updated", "deleted"})
      want += std::string("data: {\"kind\":\"") + kind + "\",\"action\":\"" + action + "\"}\n\n";
  EXPECT_EQ(stream->read_size(want.size(), std::chrono::seconds(5)), want);
  // Listens for another 100 ms. The text must still be the same nine events, so a late duplicate
  // would show here.
  EXPECT_EQ(stream->read_for(std::chrono::milliseconds(100)), want);
}

// Runs each test above once per protocol, with the client function as its parameter.
TES_INSTANTIATE_OVER_PROTOCOLS(LinkRegionRoutes);

}  // namespace
}  // namespace tes::http_api
