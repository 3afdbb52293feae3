// The session server's media-file routes on a test router served as that server is (64 MiB
// bodies, the join token, the change publisher), over HTTP/1.1 and HTTP/2: uploads, downloads
// and replacements with their files on disk, and the node restore that may point file items
// only at files of the session's own folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "http_api/api_fixture.hpp"
#include "http_api/api_state.hpp"
#include "http_api/attachment_fixture.hpp"
#include "http_api/graph_routes.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/media_file_routes.hpp"
#include "http_api/media_routes.hpp"
#include "http_api/node_routes.hpp"
#include "http_api/router.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"
#include "support/http_client.hpp"
#include "support/temp_dir.hpp"

namespace tes::http_api {
namespace {

namespace fs = std::filesystem;

// Fixture whose session server carries the seven routes under test. session() sends to that
// server, while json() and get() reach the base fixture's own API, which answers the PATCH and
// node reads not registered here. Both work on the same data, so a test can upload through one and
// change or read the item through the other.
class MediaFileRoutes : public test::AttachmentRoutesTest {
 protected:
  void SetUp() override {
    AttachmentRoutesTest::SetUp();
    serve_session([](Router& r, const ApiState& s) {
      r.route("GET", "/api/graph", with_state(s, api_get_graph));
      r.route("GET", "/api/media/{id}/file", with_state(s, api_get_media_file));
      r.route("POST", "/api/nodes/{id}/media/file", with_state(s, api_upload_node_media_file));
      r.route("POST", "/api/media/{id}/file", with_state(s, api_replace_media_file));
      r.route("DELETE", "/api/media/{id}", with_state(s, api_delete_media));
      r.route("DELETE", "/api/nodes/{id}", with_state(s, api_delete_node));
      r.route("POST", "/api/nodes/restore", with_state(s, api_restore_node));
    });
    // Worked out from the temp directory rather than asked of the server, so the src checks below
    // also prove where uploads land.
    folder = (dir.path() / "session-media").string();
  }
  // Uploads the body to node A and answers the new item.
  NodeMedia upload(const std::string& query, const std::string& body, const std::string& node = "A") {
    auto a = session("POST", "/api/nodes/" + node + "/media/file" + query, body, "application/json");
    EXPECT_EQ(a.status, 201) << a.body;
    auto media = records::decode_json<NodeMedia>(a.body);
    // An answer that does not decode gives an empty item, so a failed upload shows as failed
    // expectations in the caller instead of a dereferenced empty result.
    return media ? *media : NodeMedia{};
  }
  // The error_code form makes a folder that does not exist yet read as an empty list instead of
  // throwing. Names are sorted because directory iteration has no set order and callers compare
  // whole lists.
  std::vector<std::string> stored_files() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string folder;
};

// The three routes that read an item before they act tell a missing item (404) from one that
// cannot be read (500, with the column error): a blob where a text belongs.
TEST_P(MediaFileRoutes, AMissingItemIsNotFoundAndAnUnreadableOneAFailure) {
  // SQLite keeps a blob as a blob even in a text column, so both rows exist and are found, but
  // fail once url or src is read as text.
  exec("INSERT INTO node_links (id, node_id, url) VALUES ('bad', 'A', X'01')");
  exec("INSERT INTO node_media (id, node_id, src, src_type) VALUES ('bad', 'A', X'01', 'file')");
  struct Case {
    const char* method;
    std::string target;
    bool on_session;
    std::string not_found;
  } cases[] = {
      {"PATCH", "/api/links/", false, "Link 'gone' not found"},
      {"PATCH", "/api/media/", false, "Media 'gone' not found"},
      {"GET", "/api/media/", true, "Media 'gone' not found"},
  };
  for (const auto& c : cases) {
    const std::string tail = std::string(c.method) == "GET" ? "/file" : "";
    // The PATCH cases send an empty object, so nothing in the change itself can be at fault and
    // the status comes from reading the item.
    auto ask = [&](const std::string& id) {
      return c.on_session ? session(c.method, c.target + id + tail, "", "") : json(c.method, c.target + id, "{}");
    };
    auto gone = ask("gone");
    EXPECT_EQ(gone.status, 404) << c.target;
    EXPECT_EQ(gone.body, R"({"error":")" + c.not_found + R"("})");
    auto bad = ask("bad");
    EXPECT_EQ(bad.status, 500) << c.target << ": " << bad.body;
    EXPECT_NE(bad.body.find("Invalid column type"), std::string::npos) << c.target << ": " << bad.body;
  }
}

TEST_P(MediaFileRoutes, UploadsAreStoredAndServed) {
  // The extension loses its leading dot and is lowercased: ".PNG" gives a file named by the item's
  // id plus ".png". With no mediaType or showOnCard in the query, the item becomes an image shown
  // on its card.
  const NodeMedia pic = upload("?ext=.PNG&label=pic", "hello");
  EXPECT_EQ(pic.node_id, "A");
  EXPECT_EQ(pic.src, folder + "/" + pic.id + ".png");
  EXPECT_EQ(pic.src_type, "file");
  EXPECT_EQ(pic.label, "pic");
  EXPECT_EQ(pic.media_type, "image");
  EXPECT_EQ(pic.sort_order, 0);
  EXPECT_TRUE(pic.show_on_card);
  // announced() hands over what was published since the last call and starts afresh, so each check
  // covers just the requests after the previous one. The "changed" entries come first as a group,
  // followed by the named events in request order.
  EXPECT_EQ(announced(), "changed media/created ");
  auto served = session("GET", "/api/media/" + pic.id + "/file", "", "");
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(*served.header("content-type"), "image/png");
  EXPECT_EQ(served.body, "hello");

  // With neither extension nor content the upload still succeeds: the file is named by the bare
  // id, holds no bytes and is served as a generic binary. It takes position 1, after pic's 0 on
  // the same node.
  const NodeMedia bare = upload("", "");
  EXPECT_EQ(bare.src, folder + "/" + bare.id);
  EXPECT_EQ(bare.sort_order, 1);
  EXPECT_EQ(bare.label, "");
  auto empty = session("GET", "/api/media/" + bare.id + "/file", "", "");
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(*empty.header("content-type"), "application/octet-stream");
  EXPECT_EQ(empty.body, "");
  EXPECT_EQ(upload("?mediaType=video&showOnCard=false", "v", "B").media_type, "video");
  // Drops the announcements of the last two uploads, so the check after the delete also shows that
  // the failed upload announced nothing.
  announced();

  // A missing node keeps the stored file; deleting an item keeps its file too.
  auto orphan = session("POST", "/api/nodes/nobody/media/file?ext=gif", "x", "");
  EXPECT_EQ(orphan.status, 500);
  EXPECT_EQ(orphan.body, R"({"error":"FOREIGN KEY constraint failed"})");
  // The four are pic, bare, the video on node B and the orphan, whose file was written before the
  // insert broke the foreign key.
  EXPECT_EQ(stored_files().size(), 4u);
  EXPECT_EQ(session("DELETE", "/api/media/" + pic.id, "", "").status, 204);
  EXPECT_EQ(test::read_file(pic.src), "hello");
  EXPECT_EQ(announced(), "changed media/deleted ");

  // The query is checked before anything is written: a showOnCard that is not a boolean leaves the
  // count at four and announces nothing.
  auto malformed = session("POST", "/api/nodes/A/media/file?showOnCard=maybe", "x", "");
  EXPECT_EQ(malformed.status, 400);
  EXPECT_EQ(stored_files().size(), 4u);
  EXPECT_EQ(announced(), "");
}

// A file a web view would open as a page (an SVG can carry script) is served so that opening
// it runs nothing at the origin that serves it; every file is served without type sniffing.
TEST_P(MediaFileRoutes, FilesThatRunAsPagesAreServedSandboxed) {
  struct Case {
    const char* ext;
    const char* type;
    const char* policy;  // null: none
  } cases[] = {
      {"svg", "image/svg+xml", "sandbox"},
      {"SVG", "image/svg+xml", "sandbox"},
      {"", "application/octet-stream", nullptr},
      {"png", "image/png", nullptr},
      {"mp4", "video/mp4", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ext);
    // The bytes are the same SVG text in each case, so the served type and the policy can only
    // follow from the extension. The "SVG" case shows that upper case does not get round the
    // sandbox.
    const NodeMedia item = upload(std::string("?ext=") + c.ext, "<svg xmlns='http://www.w3.org/2000/svg'/>");
    auto served = session("GET", "/api/media/" + item.id + "/file", "", "");
    ASSERT_EQ(served.status, 200);
    EXPECT_EQ(*served.header("content-type"), c.type);
    // Asserted rather than expected, since the next line dereferences the header and a missing one
    // would crash the run.
    ASSERT_TRUE(served.header("x-content-type-options"));
    EXPECT_EQ(*served.header("x-content-type-options"), "nosniff");
    const std::string* policy = served.header("content-security-policy");
    // A missing header and a null policy both become "(none)", so one comparison covers presence,
    // absence and value.
    EXPECT_EQ(policy ? *policy : "(none)", c.policy ? c.policy : "(none)");
  }
}

TEST_P(MediaFileRoutes, DownloadsOnlyOfFileItemsThatCanBeRead) {
  exec("INSERT INTO node_media (id, node_id, src, src_type) VALUES ('u', 'A', 'https://x/1.png', 'url')");
  exec("INSERT INTO node_media (id, node_id, src, src_type) VALUES ('gone', 'A', '" + folder + "/gone.png', 'file')");
  // The directory itself stands in for a file: the path exists, but reading it fails, unlike the
  // "gone" row, whose path leads nowhere.
  exec("INSERT INTO node_media (id, node_id, src, src_type) VALUES ('dir', 'A', '" + dir.path().string() +
       "', 'file')");
  // The two bodies ending in "(os error N)" use the raw-string delimiter x, because their own )"
  // would otherwise end the literal early.
  struct Case {
    std::string id;
    int status;
    std::string body;
  } cases[] = {
      {"u", 500, R"({"error":"Not a file-type media item"})"},
      {"gone", 500, R"x({"error":"read media file: No such file or directory (os error 2)"})x"},
      {"dir", 500, R"x({"error":"read media file: Is a directory (os error 21)"})x"},
      {"nope", 404, R"({"error":"Media 'nope' not found"})"},
  };
  for (const auto& c : cases) {
    auto a = session("GET", "/api/media/" + c.id + "/file", "", "");
    EXPECT_EQ(a.status, c.status) << c.id;
    EXPECT_EQ(a.body, c.body) << c.id;
  }
  EXPECT_EQ(announced(), "");
}

TEST_P(MediaFileRoutes, ReplacementsPointTheItemAtTheNewFile) {
  const NodeMedia pic = upload("?ext=png&label=pic", "one");
  // A web item whose label, type, position and card flag all differ from an upload's defaults, so
  // a replacement that reset any of them would show.
  exec(
      "INSERT INTO node_media (id, node_id, label, src, src_type, media_type, sort_order, show_on_card) VALUES "
      "('u', 'B', 'web', 'https://x/1.png', 'url', 'video', 4, 0)");
  announced();

  // Percent-encoded, the ids reach the route as one path segment and decode to "..", ".", "a/b"
  // and "a\b"; with "a:b" they are refused as file names before any item is looked up or stored.
  // Only the first nine characters of the answer, the start of an error object, are compared.
  for (const char* bad : {"%2E%2E", "%2E", "a%2Fb", "a%5Cb", "a:b"}) {
    auto a = session("POST", std::string("/api/media/") + bad + "/file?ext=png", "x", "");
    EXPECT_EQ(a.status, 400) << bad;
    EXPECT_EQ(a.body.substr(0, 9), R"({"error":)") << bad;
  }
  // An unknown id stores nothing, so it cannot write over another item's file either.
  auto unknown = session("POST", "/api/media/" + pic.id + ".png/file", "x", "");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body, R"({"error":"Media ')" + pic.id + R"(.png' not found"})");
  EXPECT_EQ(stored_files(), std::vector<std::string>{pic.id + ".png"});
  EXPECT_EQ(test::read_file(pic.src), "one");
  EXPECT_EQ(announced(), "");

  // "PNG" is lowercased to the extension pic already has, so the same path is overwritten and the
  // item comes back unchanged; the label in the query has no effect.
  auto same = session("POST", "/api/media/" + pic.id + "/file?ext=PNG&label=ignored", "two", "");
  EXPECT_EQ(same.status, 200);
  EXPECT_EQ(same.body, records::to_text(pic));
  EXPECT_EQ(test::read_file(pic.src), "two");
  // A new extension means a new path: src moves to the .jpg while the old .png stays on disk,
  // hence two stored files.
  auto other = session("POST", "/api/media/" + pic.id + "/file?ext=jpg", "three", "");
  EXPECT_EQ(other.status, 200);
  NodeMedia moved = pic;
  moved.src = folder + "/" + pic.id + ".jpg";
  EXPECT_EQ(other.body, records::to_text(moved));
  EXPECT_EQ(stored_files(), (std::vector<std::string>{pic.id + ".jpg", pic.id + ".png"}));

  // Replacing a web item turns it into a file item: src and srcType change, and the other fields
  // keep their values.
  auto web = session("POST", "/api/media/u/file", "four", "");
  EXPECT_EQ(web.status, 200);
  EXPECT_EQ(web.body, R"({"id":"u","nodeId":"B","label":"web","src":")" + folder +
                          R"(/u","srcType":"file","mediaType":"video","sortOrder":4,"showOnCard":false})");
  EXPECT_EQ(session("GET", "/api/media/u/file", "", "").body, "four");
  // Answered 200, announced as a creation.
  EXPECT_EQ(announced(), "changed changed changed media/created media/created media/created ");
}

TEST_P(MediaFileRoutes, ASlowDownloadHoldsUpNoOtherRequest) {
  // 24u << 20 is 25,165,824 bytes, below the 64 MiB body limit but far more than socket buffers
  // are expected to take, so the server cannot finish sending while the client reads nothing.
  const NodeMedia big = upload("?ext=mp4", std::string(24u << 20, 'v'));
  // A client that asks for the file and reads nothing.
  int slow = test::connect_loopback(session_server->port(), 4096);
  ASSERT_GE(slow, 0);
  ASSERT_TRUE(test::send_all(slow, "GET /api/media/" + big.id +
                                       "/file HTTP/1.1\r\nHost: x\r\n"
                                       "Authorization: Bearer tok\r\n\r\n"));
  // Gives the server time to get into the download; otherwise the graph request might be answered
  // before the download had started.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = std::chrono::steady_clock::now();
  auto graph = session("GET", "/api/graph", "", "");
  EXPECT_EQ(graph.status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The very item being downloaded can still be changed, so the transfer must not hold up writes
  // to the database either.
  EXPECT_EQ(json("PATCH", "/api/media/" + big.id, R"({"label":"still"})").status, 200);
  ::close(slow);
}

TEST_P(MediaFileRoutes, RestoresPointFileItemsOnlyAtTheSessionsOwnFiles) {
  upload("?ext=png", "pic");
  exec("INSERT INTO node_media (id, node_id, src, src_type) VALUES ('host', 'B', '/home/u/pic.png', 'file')");
  // Both nodes are read with their media before anything is deleted. They serve as the restore
  // bodies and, at the end, as the expected answers.
  const TesNode a = node_of(get("/api/nodes/A"));
  const TesNode b = node_of(get("/api/nodes/B"));
  announced();

  // A file item of a node this session never deleted pointed at host files: refused, nothing
  // written.
  const std::string projects = dir.path().string();
  // In turn: a path beside the folder, one that starts with the folder but climbs out of it, the
  // folder with no file name, and a host file. That host path sits on node B's item, which is not
  // enough while B has not been deleted.
  for (const std::string& src : {projects + "/x", folder + "/../x", folder + "/", std::string("/home/u/pic.png")}) {
    TesNode bad = a;
    // Fresh ids keep the request from clashing with the existing node and item, so the file path
    // is the only reason left to refuse it.
    bad.id = "new";
    bad.media[0].id = "m-new";
    bad.media[0].src = src;
    auto refused = session("POST", "/api/nodes/restore", records::to_text(bad));
    EXPECT_EQ(refused.status, 403) << src;
    EXPECT_EQ(refused.body,
              R"({"error":"In a shared session, upload local files via POST /api/nodes/{id}/media/file."})");
  }
  EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE id = 'new'"), 0);
  EXPECT_EQ(announced(), "");

  // An uploaded file's path, and the host file of a node this session deleted, come back.
  ASSERT_EQ(session("DELETE", "/api/nodes/A", "", "").status, 204);
  ASSERT_EQ(session("DELETE", "/api/nodes/B", "", "").status, 204);
  // B's host path is the one refused above under the node "new"; it is accepted here because it
  // returns with the deleted node it belonged to.
  for (const TesNode& node : {a, b}) {
    auto restored = session("POST", "/api/nodes/restore", records::to_text(node));
    EXPECT_EQ(restored.status, 200) << restored.body;
    EXPECT_EQ(node_of(restored), node);
  }
  EXPECT_EQ(announced(), "changed changed changed changed node/deleted node/deleted node/created node/created ");
}

// TEST_P only defines the test bodies; this instantiation makes them run, once for each protocol.
TES_INSTANTIATE_OVER_PROTOCOLS(MediaFileRoutes);

}  // namespace
}  // namespace tes::http_api
