// Restore bodies (whole nodes, edges, regions) and the graph file body of the import.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "body_cases.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/graph_export.hpp"
#include "records/node.hpp"
#include "records/region.hpp"

namespace {

using namespace tes;
using namespace tes::http_readers;
using namespace tes::http_readers::testing;

// The required keys of a node, then `rest` inside the same object.
std::string node(std::string_view rest = "") {
  // This opening part is 49 bytes long, and the columns expected in the tests below are counted
  // from it. Changing a key or value here shifts them: with only paramValues added, the closing
  // brace falls at 49 + 1 + 16 + 1 = 67.
  std::string out = R"({"id":"n","title":"T","dateAdded":"d","x":1,"y":2)";
  if (!rest.empty()) out += "," + std::string(rest);
  return out + "}";
}
// Kept apart from node() so that a test can leave one list out or fill it; a node without links is
// refused.
const char* kNodeLists = R"("links":[],"paramValues":[])";

// First a node with just the required keys, to pin the value each absent key takes, then one with
// optional keys filled. Note that render_markdown and show_thumbnail fall back to true, while the
// two pin flags fall back to false.
TEST(NodeRestoreBody, ObjectForm) {
  TesNode n = read_ok<TesNode>(node(kNodeLists));
  EXPECT_EQ(n.x, 1.0);
  EXPECT_TRUE(n.media.empty());
  EXPECT_TRUE(n.tags.empty());
  EXPECT_FALSE(n.is_pinned);
  EXPECT_FALSE(n.is_expand_pinned);
  EXPECT_EQ(n.z_order, 0);
  EXPECT_EQ(n.kind, "standard");
  EXPECT_TRUE(n.render_markdown);
  EXPECT_TRUE(n.show_thumbnail);
  EXPECT_EQ(n.data_source, std::nullopt);

  // The two links use the array and the object form side by side. Keys are matched by exact case,
  // so Kind is an undeclared key: its number is skipped and kind keeps its fallback.
  n = read_ok<TesNode>(node(
      R"("links":[["l","n","u",null],{"id":"l2","nodeId":"n","url":"v","label":"L"}],)"
      R"("paramValues":[{"id":"p","nodeId":"n","paramDefId":"d","value":null,"isEnabled":true,"showOnCard":false}],)"
      R"("dataSource":{"b":[null,{"x":null}],"a":1},"confidence":3,"width":2.5,"Kind":7)"));
  // The count is asserted fatally before the elements are indexed.
  ASSERT_EQ(n.links.size(), 2u);
  EXPECT_EQ(n.links[0], (NodeLink{"l", "n", "u", std::nullopt}));
  EXPECT_EQ(n.links[1].label, "L");
  ASSERT_EQ(n.param_values.size(), 1u);
  EXPECT_EQ(n.param_values[0].value, std::nullopt);
  ASSERT_TRUE(n.data_source);
  // The free value is kept whole, nested nulls included, but its keys are written in sorted order:
  // b was sent before a and comes out after it.
  EXPECT_EQ(records::to_text(*n.data_source), R"({"a":1,"b":[null,{"x":null}]})");
  EXPECT_EQ(n.confidence, 3);
  EXPECT_EQ(n.width, 2.5);
  EXPECT_EQ(n.kind, "standard");
}

TEST(NodeRestoreBody, ArrayFormDefaultsFromTheEnd) {
  // 16 elements: up to paramValues; the rest take their values for missing.
  TesNode n = read_ok<TesNode>(R"(["n","T",null,null,"d",1,2,null,null,null,null,["t"],null,[],[],[]])");
  // The twelfth element. Positions carry the meaning here, so inserting a field in the middle of
  // the record would shift what clients send.
  EXPECT_EQ(n.tags, std::vector<std::string>{"t"});
  EXPECT_FALSE(n.is_pinned);
  EXPECT_EQ(n.kind, "standard");
  EXPECT_EQ(n.width, std::nullopt);
  EXPECT_TRUE(n.render_markdown);
  EXPECT_TRUE(n.show_thumbnail);
}

TEST(NodeRestoreBody, Rejections) {
  struct Case {
    std::string body;
    std::string want;
  };
  // In array form the reported length is the number of elements before the first one that may not
  // be left out, not the number sent. With 11 sent, the 12th and 13th can be filled in and the
  // 14th cannot, hence 13; with 14 sent, the 15th is filled in and the 16th is missing, hence 15.
  // A fallback covers an absent key but not an explicit null, as the kind row shows.
  const Case cases[] = {
      {node(R"("paramValues":[])"), unfit("missing field `links` at line 1 column 67")},
      {R"(["n","T",null,null,"d",1,2,null,null,null,null])",
       unfit("invalid length 13, expected struct TesNode with 24 elements at line 1 column 47")},
      {R"(["n","T",null,null,"d",1,2,null,null,null,null,[],null,[]])",
       unfit("invalid length 15, expected struct TesNode with 24 elements at line 1 column 58")},
      {node(
           R"("links":[],"paramValues":[],"media":[{"id":"m","nodeId":"n","label":"","src":"s","srcType":"url","mediaType":"image","showOnCard":true}])"),
       unfit("media[0]: missing field `sortOrder` at line 1 column 185")},
      {node(R"("links":[],"paramValues":[],"media":[["m","n","","s","url","image",1.5,true]])"),
       unfit("media[0][6]: invalid type: floating point `1.5`, expected i64 at line 1 column 120")},
      {node(R"("links":["l"],"paramValues":[])"),
       unfit("links[0]: invalid type: string \"l\", expected struct NodeLink at line 1 column 62")},
      {node(R"("links":[],"paramValues":[],"confidence":0.5)"),
       unfit("confidence: invalid type: floating point `0.5`, expected i64 at line 1 column 94")},
      {node(R"("links":[],"paramValues":[],"tags":["a",null])"),
       unfit("tags[1]: invalid type: null, expected a string at line 1 column 94")},
      {node(R"("links":[],"paramValues":[],"kind":null)"),
       unfit("kind: invalid type: null, expected a string at line 1 column 89")},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of<TesNode>(c.body), c.want) << c.body;
}

// 127 arrays and objects may be open at once, the body's own brace included.
TEST(NodeRestoreBody, NestingBudgetOfAFreeValue) {
  // The two lists of kNodeLists are closed before dataSource opens, so they do not count against
  // its depth.
  auto with_depth = [](std::size_t arrays) {
    return node(std::string(kNodeLists) + R"(,"dataSource":)" + std::string(arrays, '[') + std::string(arrays, ']'));
  };
  // 126 arrays plus the node's own brace use up the 127 levels exactly.
  EXPECT_EQ(outcome_of<TesNode>(with_depth(126)), "read");
  std::string path = "dataSource";
  for (int i = 0; i < 126; ++i) path += "[0]";
  // The 127th bracket is refused inside 126 open arrays, which gives the path its 126 indexes. Its
  // column is 49 + 1 + 27 for the node and its lists, 14 for the dataSource key with its comma and
  // colon, then 127: 218.
  EXPECT_EQ(outcome_of<TesNode>(with_depth(127)), malformed(path + ": recursion limit exceeded at line 1 column 218"));
}

std::string edge(std::string_view rest = "") {
  // 40 bytes before the closing brace, which the columns of the edge rejections count on. The
  // paramValues key is left to the caller because an edge without it is refused.
  std::string out = R"({"id":"e1","sourceId":"a","targetId":"b")";
  if (!rest.empty()) out += "," + std::string(rest);
  return out + "}";
}

// Waypoints have three inputs and two results: absent and null both give no value, while an empty
// list stays an empty list. Code that compares or stores edges can therefore tell a cleared list
// from one that was not sent.
TEST(EdgeRestoreBody, ReadsAndRefuses) {
  TesEdge e = read_ok<TesEdge>(edge(R"("paramValues":[])"));
  EXPECT_EQ(e.waypoints, std::nullopt);
  EXPECT_EQ(e.source_handle, std::nullopt);
  EXPECT_EQ(e.label, std::nullopt);
  e = read_ok<TesEdge>(edge(R"("paramValues":[],"waypoints":[{"x":1,"y":2},[3,4.5]],"label":"L")"));
  EXPECT_EQ(e.waypoints, (std::vector<WaypointPoint>{{1, 2}, {3, 4.5}}));
  EXPECT_EQ(e.label, "L");
  EXPECT_EQ(read_ok<TesEdge>(edge(R"("paramValues":[],"waypoints":[])")).waypoints, std::vector<WaypointPoint>{});
  EXPECT_EQ(read_ok<TesEdge>(edge(R"("paramValues":[],"waypoints":null)")).waypoints, std::nullopt);
  // Six of ten elements are enough, since paramValues is the sixth and the four after it may be
  // left out.
  e = read_ok<TesEdge>(R"(["e","a","b",null,"right",[]])");
  EXPECT_EQ(e.target_handle, "right");
  EXPECT_EQ(e.color, std::nullopt);

  EXPECT_EQ(outcome_of<TesEdge>(edge()), unfit("missing field `paramValues` at line 1 column 41"));
  EXPECT_EQ(outcome_of<TesEdge>(edge(R"("paramValues":[],"waypoints":[{"x":true,"y":2}])")),
            unfit("waypoints[0].x: invalid type: boolean `true`, expected f64 at line 1 column 80"));
  // The missing key belongs to the nested record, so the path names the list and index, and the
  // column is that of the inner closing brace.
  EXPECT_EQ(outcome_of<TesEdge>(edge(R"("paramValues":[{"id":"p","paramDefId":"d","isEnabled":true}])")),
            unfit("paramValues[0]: missing field `edgeId` at line 1 column 100"));
  // With five elements the required sixth is missing, so the length reported is 5.
  EXPECT_EQ(outcome_of<TesEdge>(R"(["e","a","b",null,null])"),
            unfit("invalid length 5, expected struct TesEdge with 10 elements at line 1 column 23"));
}

TEST(RegionRestoreBody, ReadsAndRefuses) {
  const char* full = R"({"id":"r","title":"T","x":0,"y":0,"width":10,"height":5,"createdAt":"c"})";
  TesRegion r = read_ok<TesRegion>(full);
  EXPECT_EQ(r.z_order, 0);
  EXPECT_FALSE(r.is_locked);
  EXPECT_FALSE(r.is_minimized);
  // zOrder is the eighth element and createdAt the last, so the array form has to send the three
  // elements before createdAt even though the object form may omit them.
  EXPECT_EQ(read_ok<TesRegion>(R"(["r","T",0,0,10,5,null,3,true,false,"c"])").z_order, 3);

  // An absent zOrder becomes 0, but null is refused. The other missing keys go unmentioned,
  // because a bad value stops reading before the closing brace, where missing keys are looked for.
  EXPECT_EQ(outcome_of<TesRegion>(R"({"zOrder":null})"),
            unfit("zOrder: invalid type: null, expected i64 at line 1 column 14"));
  EXPECT_EQ(outcome_of<TesRegion>(R"({"id":"r","title":"T","x":0,"y":0,"width":10,"height":5})"),
            unfit("missing field `createdAt` at line 1 column 56"));
  // The bodies send 7 and 10 elements and get the same length in the answer. The error stands at
  // the closing bracket, so its column equals the size of the body.
  for (const char* body : {R"(["r","T",0,0,10,5,null])", R"(["r","T",0,0,10,5,null,1,true,false])"}) {
    // Missing createdAt is named by its position, whatever the number of values sent.
    EXPECT_EQ(outcome_of<TesRegion>(body),
              unfit("invalid length 10, expected struct TesRegion with 11 elements at line 1 column " +
                    std::to_string(std::string_view(body).size())));
  }
}

const char* kSettings = R"({"presetName":"P","paramDefs":[],"edgeParamDefs":[]})";

std::string graph(std::string_view settings, std::string_view rest = "") {
  // Regions, bookmarks and graphNotes are left out on purpose, so a test sees their fallbacks
  // unless it passes them in rest.
  std::string out = R"({"version":3,"exportedAt":"","settings":)" + std::string(settings) + R"(,"nodes":[],"edges":[])";
  if (!rest.empty()) out += "," + std::string(rest);
  return out + "}";
}

TEST(GraphImportBody, Reads) {
  GraphExport g = read_ok<GraphExport>(graph(kSettings));
  EXPECT_EQ(g.version, 3u);
  EXPECT_TRUE(g.regions.empty());
  EXPECT_EQ(g.bookmarks, std::nullopt);
  EXPECT_EQ(g.graph_notes, std::nullopt);
  // A null bookmarks is accepted like an absent one, and the undeclared extra key is skipped with
  // its nested content.
  g = read_ok<GraphExport>(graph(kSettings, R"("bookmarks":null,"graphNotes":"notes","extra":{"a":[1]})"));
  EXPECT_EQ(g.graph_notes, "notes");
  // The version is the import's to judge.
  EXPECT_EQ(
      read_ok<GraphExport>(R"({"version":11,"exportedAt":"x","settings":["P",[],[]],"nodes":[],"edges":[]})").version,
      11u);
  // Array form of five; nodes as objects and arrays side by side.
  g = read_ok<GraphExport>(R"([10,"x",["P",[],[]],[)" + node(kNodeLists) +
                           R"(,["m","T",null,null,"d",0,0,null,null,null,null,[],null,[],[],[]]],[]])");
  ASSERT_EQ(g.nodes.size(), 2u);
  EXPECT_EQ(g.nodes[1].id, "m");
  EXPECT_TRUE(g.regions.empty());

  // The definition has no default value and its option no color; both must read as no value
  // instead of failing.
  const char* defs =
      R"({"presetName":"P","paramDefs":[{"id":"d","presetId":"p","displayName":"D","paramType":"select",)"
      R"("drivesColor":true,"showOnCardDefault":false,"sortOrder":-1,"options":[)"
      R"({"id":"o","paramDefId":"d","valueSlug":"s","label":"L","sortOrder":0}]}],"edgeParamDefs":[]})";
  g = read_ok<GraphExport>(graph(defs));
  ASSERT_EQ(g.settings.param_defs.size(), 1u);
  EXPECT_EQ(g.settings.param_defs[0].sort_order, -1);
  EXPECT_EQ(g.settings.param_defs[0].default_value, std::nullopt);
  EXPECT_EQ(g.settings.param_defs[0].options[0].color, std::nullopt);
}

TEST(GraphImportBody, Rejections) {
  // Complete except for drivesWidth, so the error can come from one key alone and its path must
  // reach into settings.
  const char* edge_def_without_width =
      R"({"presetName":"P","paramDefs":[],"edgeParamDefs":[{"id":"d","presetId":"p","displayName":"D",)"
      R"("paramType":"t","drivesArrow":true,"drivesStyle":false,"drivesColor":false,"sortOrder":0,"options":[]}]})";
  // Complete except for valueSlug, three levels down: definition list, definition, option list.
  const char* option_without_slug =
      R"({"presetName":"P","paramDefs":[{"id":"d","presetId":"p","displayName":"D","paramType":"select",)"
      R"("drivesColor":true,"showOnCardDefault":false,"sortOrder":0,"options":[)"
      R"({"id":"o","paramDefId":"d","label":"L","sortOrder":0}]}],"edgeParamDefs":[]})";
  struct Case {
    std::string body;
    std::string want;
  };
  // The version must be a whole number that fits 32 bits: 4294967296 is 2^32, one too many, and
  // gives an invalid value, while 10.0 is refused by type although it has no fraction. A second
  // settings key is refused at its name, so its empty object is not examined.
  const Case cases[] = {
      {R"({"version":10,"exportedAt":"x","settings":{"presetName":"P","paramDefs":[]},"nodes":[],"edges":[]})",
       unfit("settings: missing field `edgeParamDefs` at line 1 column 75")},
      {R"({"version":-1})", unfit("version: invalid value: integer `-1`, expected u32 at line 1 column 13")},
      {R"({"version":4294967296})",
       unfit("version: invalid value: integer `4294967296`, expected u32 at line 1 column 21")},
      {R"({"version":10.0})", unfit("version: invalid type: floating point `10.0`, expected u32 at line 1 column 15")},
      {R"({"bookmarks":[]})", unfit("bookmarks: invalid type: sequence, expected a string at line 1 column 13")},
      {R"({"settings":"P"})",
       unfit("settings: invalid type: string \"P\", expected struct GraphExportSettings at line 1 column 15")},
      {R"({"settings":{"presetName":"P","paramDefs":[],"edgeParamDefs":[]},"settings":{}})",
       unfit("duplicate field `settings` at line 1 column 75")},
      {graph(edge_def_without_width),
       unfit("settings.edgeParamDefs[0]: missing field `drivesWidth` at line 1 column 235")},
      {graph(option_without_slug),
       unfit("settings.paramDefs[0].options[0]: missing field `valueSlug` at line 1 column 258")},
      // A nested failure wins over the missing keys of the document.
      {R"({"nodes":[)" + node(R"("paramValues":[])") + "]}",
       unfit("nodes[0]: missing field `links` at line 1 column 77")},
      {R"([3,"x",["P",[],[]],[]])",
       unfit("invalid length 4, expected struct GraphExport with 8 elements at line 1 column 22")},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of<GraphExport>(c.body), c.want) << c.body;
}

}  // namespace
