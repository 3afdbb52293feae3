// The JSON media routes against a real server and tab database, over HTTP/1.1 and HTTP/2:
// the node the path names, sort positions, field-by-field changes, and the session server's
// refusals of items that would point at host files.
#include <gtest/gtest.h>

#include <string>

#include "commands/node_attachments.hpp"
#include "http_api/api_fixture.hpp"
#include "http_api/api_state.hpp"
#include "http_api/attachment_fixture.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/media_routes.hpp"
#include "http_api/router.hpp"
#include "records/node.hpp"

namespace tes::http_api {
namespace {

// The session server's answer to adding a file item by JSON. It is compared whole, so any change
// of wording in the handler must be made here too.
constexpr const char* kUploadRefusal =
    R"({"error":"In a shared session, upload local files via POST /api/nodes/{id}/media/file."})";
// The answer when a PATCH would set a file source or point a file item elsewhere.
constexpr const char* kReplaceRefusal =
    R"({"error":"In a shared session, replace a file via POST /api/media/{id}/file."})";

// Fixture for the JSON media routes. Tests use the base fixture's API through json(), get() and
// send(); those that need the session server call serve_media_session() before their first
// session() request.
class MediaRoutes : public test::AttachmentRoutesTest {
 protected:
  // `nodeId` is not used, but the body reader asks for it.
  std::string media_body(const std::string& src_type, const std::string& more = R"(,"nodeId":"A")") {
    return R"({"label":"a","src":"https://x/1.png","srcType":")" + src_type + R"(","mediaType":"image")" + more + "}";
  }
  // The session server with the three JSON media routes it serves.
  void serve_media_session() {
    serve_session([](Router& r, const ApiState& s) {
      r.route("POST", "/api/nodes/{id}/media", with_state(s, api_add_node_media));
      r.route("PATCH", "/api/media/{id}", with_state(s, api_patch_media));
      r.route("DELETE", "/api/media/{id}", with_state(s, api_delete_media));
    });
  }
  std::string row(const std::string& id) {
    return text(
        "SELECT label || '|' || src || '|' || src_type || '|' || media_type || '|' || node_id || '|' || "
        "sort_order || '|' || show_on_card FROM node_media WHERE id = '" +
        id + "'");
  }
};

TEST_P(MediaRoutes, ItemsAreAddedUnderThePathsNodeInSortOrder) {
  // The body names node B and the path node A; the item must land under A.
  auto first = json("POST", "/api/nodes/A/media", media_body("url", R"(,"nodeId":"B")"));
  EXPECT_EQ(first.status, 201);
  EXPECT_EQ(without_uuids(first.body),
            R"({"id":"<uuid>","nodeId":"A","label":"a","src":"https://x/1.png","srcType":"url","mediaType":"image",)"
            R"("sortOrder":0,"showOnCard":true})");
  EXPECT_EQ(announced(), "changed media/created ");
  const std::string id = id_in(first);

  // Only sortOrder takes effect here: mediaType and nodeId are ignored, and a null label leaves
  // the old one in place.
  auto moved = json("PATCH", "/api/media/" + id, R"({"sortOrder":5,"mediaType":"video","nodeId":"B","label":null})");
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.body, R"({"id":")" + id +
                            R"(","nodeId":"A","label":"a","src":"https://x/1.png","srcType":"url","mediaType":"image",)"
                            R"("sortOrder":5,"showOnCard":true})");
  // The next position is the highest one plus one, not the number of items: with a single item at
  // 5, the new one gets 6.
  auto second = json("POST", "/api/nodes/A/media", media_body("file", R"(,"nodeId":"A","showOnCard":false)"));
  EXPECT_EQ(second.status, 201);
  EXPECT_EQ(row(id_in(second)), "a|https://x/1.png|file|image|A|6|0");
  // An empty change alters nothing but still counts as an update, which is the last media/updated
  // below.
  EXPECT_EQ(json("PATCH", "/api/media/" + id, "{}").body, moved.body);
  EXPECT_EQ(announced(), "changed changed changed media/updated media/created media/updated ");

  auto listed = list_of<NodeMedia>(get("/api/nodes/A/media"));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, id);
  EXPECT_EQ(listed[1].sort_order, 6);
  // Listing an unknown node gives an empty list, while adding to one, further down, breaks the
  // foreign key and answers 500.
  EXPECT_EQ(get("/api/nodes/nobody/media").body, "[]");

  auto missing = json("PATCH", "/api/media/nope", "{}");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, R"({"error":"Media 'nope' not found"})");
  auto orphan = json("POST", "/api/nodes/nobody/media", media_body("url"));
  EXPECT_EQ(orphan.status, 500);
  EXPECT_EQ(orphan.body, R"({"error":"FOREIGN KEY constraint failed"})");
  EXPECT_EQ(announced(), "");

  // Deleting is repeatable: an id that does not exist also answers 204 and is announced as
  // deleted. The one row left is the second item.
  for (const std::string& gone : {id, std::string("nope")}) EXPECT_EQ(send("DELETE", "/api/media/" + gone).status, 204);
  EXPECT_EQ(announced(), "changed changed media/deleted media/deleted ");
  EXPECT_EQ(count("SELECT count(*) FROM node_media"), 1);
}

// A sort order that cannot be read as a whole number (2.5 is kept as a real) fails the next add,
// through the route and the command alike, and adds nothing.
TEST_P(MediaRoutes, AnUnreadableSortOrderFailsTheAddAsTheCommandDoes) {
  // The next position would be 1.5 + 1 = 2.5, which SQLite keeps as a real even in an integer
  // column.
  exec("INSERT INTO node_media (id, node_id, src, sort_order) VALUES ('m', 'A', 's', 1.5)");
  auto routed = json("POST", "/api/nodes/A/media", media_body("url"));
  EXPECT_EQ(routed.status, 500);
  auto commanded = add_node_media(*app, {"A", "a", "https://x/1.png", "url", "image", true});
  // Asserted because the lines below read the error, which exists only if the command failed.
  ASSERT_FALSE(commanded);
  EXPECT_EQ(routed.body, R"({"error":")" + commanded.error() + R"("})");
  EXPECT_NE(commanded.error().find("Invalid column type"), std::string::npos) << commanded.error();
  // The one row is the one inserted above, so neither attempt left anything behind.
  EXPECT_EQ(count("SELECT count(*) FROM node_media"), 1);
  EXPECT_EQ(announced(), "");
}

// The counterpart of the session server's refusals: here a file item and a new host path are both
// accepted. The row ends in 0 and 1, the first position and the default card flag.
TEST_P(MediaRoutes, TheLocalApiStoresFileItemsAndNewFileSources) {
  const std::string id = id_in(json("POST", "/api/nodes/A/media", media_body("file")));
  auto moved = json("PATCH", "/api/media/" + id, R"({"src":"/home/u/other.png"})");
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(row(id), "a|/home/u/other.png|file|image|A|0|1");
}

TEST_P(MediaRoutes, TheSessionServerKeepsHostFilesOutOfItems) {
  serve_media_session();
  // Inserted directly, as the session server refuses to add a file item by JSON.
  exec(
      "INSERT INTO node_media (id, node_id, label, src, src_type) VALUES ('f', 'A', 'l', '/p/session-media/f', "
      "'file')");
  // A request is refused for what it asks: srcType "file" is turned down even for f, which is a
  // file item already. The unknown node gets 403 and not the foreign key's 500, so the refusal
  // comes before the insert. The last case touches neither src nor srcType and goes through.
  struct Case {
    const char* name;
    const char* method;
    std::string target;
    std::string body;
    int status;
    std::string answer;  // a refusal's body; empty for a success
  } cases[] = {
      {"add a file item", "POST", "/api/nodes/A/media", media_body("file"), 403, kUploadRefusal},
      {"add to no tab's node", "POST", "/api/nodes/nobody/media", media_body("file"), 403, kUploadRefusal},
      {"make an item a file item", "PATCH", "/api/media/f", R"({"srcType":"file"})", 403, kReplaceRefusal},
      {"point a file item elsewhere", "PATCH", "/api/media/f", R"({"src":"/etc/passwd"})", 403, kReplaceRefusal},
      {"change a file item's card flag", "PATCH", "/api/media/f", R"({"label":"m","showOnCard":false,"sortOrder":3})",
       200, ""},
  };
  for (const auto& c : cases) {
    auto a = session(c.method, c.target, c.body);
    EXPECT_EQ(a.status, c.status) << c.name << ": " << a.body;
    if (!c.answer.empty()) {
      EXPECT_EQ(a.body, c.answer) << c.name;
    }
  }
  // Only the accepted change shows: new label, position 3, card flag off, and src as inserted. The
  // single announcement pair confirms that refusals publish nothing.
  EXPECT_EQ(row("f"), "m|/p/session-media/f|file|image|A|3|0");
  EXPECT_EQ(count("SELECT count(*) FROM node_media"), 1);
  EXPECT_EQ(announced(), "changed media/updated ");

  // The source type is matched exactly as spelled, so "File" is not taken for a file item and is
  // stored as given. Its position is 4, one after f's 3.
  auto capital = session("POST", "/api/nodes/A/media", media_body("File"));
  EXPECT_EQ(capital.status, 201);
  EXPECT_EQ(row(id_in(capital)), "a|https://x/1.png|File|image|A|4|1");
  // Changing src alone was refused above; together with srcType "url" it is allowed, since the
  // item stops being a file item.
  auto to_url = session("PATCH", "/api/media/f", R"({"src":"https://x/2.png","srcType":"url"})");
  EXPECT_EQ(to_url.status, 200);
  EXPECT_EQ(row("f"), "m|https://x/2.png|url|image|A|3|0");
  EXPECT_EQ(announced(), "changed changed media/created media/updated ");

  // The refusals need no tab.
  app->lock()->active_tab_id = "";
  EXPECT_EQ(session("POST", "/api/nodes/A/media", media_body("file")).body, kUploadRefusal);
  EXPECT_EQ(session("PATCH", "/api/media/f", R"({"srcType":"file"})").body, kReplaceRefusal);
}

// Runs each test above once per protocol; without it the TEST_P bodies would never be executed.
TES_INSTANTIATE_OVER_PROTOCOLS(MediaRoutes);

}  // namespace
}  // namespace tes::http_api
