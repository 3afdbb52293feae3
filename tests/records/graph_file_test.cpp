// The graph file: a hand-checked .tessarin file read and written back byte for byte, and
// the other forms of the same document.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ios>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "json/write.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/graph_export.hpp"
#include "records/node.hpp"

namespace tes {
namespace {

// The directory comes from `__FILE__`: two parents above tests/records/graph_file_test.cpp is
// tests, and fixtures/name is added to that. A file that can't be opened gives an empty string and
// no error, so the caller has to check for emptiness.
std::string read_fixture(const char* name) {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / name;
  // Binary mode keeps the line breaks as stored. Translating them on some platforms would upset
  // the byte comparisons below.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Turns "a\nb" into "a\r\nb\r\n". The input must use bare line feeds, since an existing CR LF
// would gain a second CR.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out + "\r\n";
}

// GoogleTest builds a new fixture for each test, so changes to graph_ can't leak into another
// test. A failed ASSERT in SetUp also keeps the test body from running, which is why the bodies
// use graph_ without checking it.
class GraphFile : public ::testing::Test {
 protected:
  void SetUp() override {
    text_ = read_fixture("graph.tessarin");
    ASSERT_FALSE(text_.empty());
    auto graph = decode_graph_export_json(text_);
    ASSERT_TRUE(graph) << graph.error();
    graph_ = std::move(*graph);
  }
  std::string text_;
  GraphExport graph_;
};

TEST_F(GraphFile, ReadsWhatTheFileHolds) {
  EXPECT_EQ(graph_.version, 10u);
  EXPECT_EQ(graph_.exported_at, "2025-03-01T09:30:00.250+00:00");
  // Bookmarks stay a string that happens to hold JSON. They are compared as text, so spacing and
  // key order inside them count.
  EXPECT_EQ(graph_.bookmarks, R"([{"name":"Start","x":0,"y":0,"zoom":1}])");
  EXPECT_EQ(graph_.graph_notes, "Line one\nLine two");

  const GraphExportSettings& settings = graph_.settings;
  EXPECT_EQ(settings.preset_name, "Risk map");
  ASSERT_EQ(settings.param_defs.size(), 2u);
  EXPECT_EQ(settings.param_defs[0].default_value, std::nullopt);
  ASSERT_EQ(settings.param_defs[0].options.size(), 2u);
  EXPECT_EQ(settings.param_defs[0].options[1].color, "#3fb950");
  EXPECT_EQ(settings.param_defs[1].default_value, "3");
  EXPECT_TRUE(settings.param_defs[1].options.empty());
  ASSERT_EQ(settings.edge_param_defs.size(), 1u);
  EXPECT_TRUE(settings.edge_param_defs[0].drives_style);
  EXPECT_EQ(settings.edge_param_defs[0].options.at(0).color, std::nullopt);
  // The number of options isn't asserted first, so at(0) is used: it throws on an empty list where
  // [0] would be undefined behaviour.
  EXPECT_EQ(settings.edge_param_defs[0].options.at(0).sort_order, -1);

  ASSERT_EQ(graph_.nodes.size(), 2u);
  const TesNode& node = graph_.nodes[0];
  EXPECT_EQ(node.title, "Supply \"shock\"");
  // The two hex escapes are the UTF-8 bytes of é. A hex escape swallows every hex digit after it,
  // so the blank that follows is what ends the second one.
  EXPECT_EQ(node.description, "Port closed\tfor a week.\nSee caf\xc3\xa9 notes.");
  EXPECT_EQ(node.x, 120.5);
  EXPECT_EQ(node.confidence, 80);
  EXPECT_EQ(node.impact_magnitude, -3);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(node.tags, (std::vector<std::string>{"logistics", "asia_pac"}));
  ASSERT_TRUE(node.data_source);
  EXPECT_EQ(json::to_compact(*node.data_source), R"({"row":3,"sheet":"Q4","values":[1.5,-2,true,null]})");
  ASSERT_EQ(node.links.size(), 2u);
  EXPECT_EQ(node.links[0].label, "Report");
  EXPECT_EQ(node.links[1].label, std::nullopt);
  ASSERT_EQ(node.media.size(), 1u);
  // An empty label is a value of its own here, unlike the absent label of the second link above.
  EXPECT_EQ(node.media[0].label, "");
  EXPECT_TRUE(node.media[0].show_on_card);
  ASSERT_EQ(node.param_values.size(), 2u);
  EXPECT_EQ(node.param_values[0].value, "in_progress");
  EXPECT_EQ(node.param_values[1].value, std::nullopt);
  EXPECT_TRUE(node.is_pinned);
  EXPECT_EQ(node.z_order, 2);
  EXPECT_EQ(node.width, 280.0);
  EXPECT_EQ(node.height, 1e16);
  EXPECT_FALSE(node.render_markdown);

  const TesNode& bare = graph_.nodes[1];
  EXPECT_EQ(bare.description, std::nullopt);
  EXPECT_EQ(bare.data_source, std::nullopt);
  EXPECT_EQ(bare.y, 0.00001);
  EXPECT_EQ(bare.kind, "note");
  EXPECT_EQ(bare.width, std::nullopt);

  ASSERT_EQ(graph_.edges.size(), 1u);
  const TesEdge& edge = graph_.edges[0];
  EXPECT_EQ(edge.source_handle, "right");
  EXPECT_EQ(edge.target_handle, std::nullopt);
  EXPECT_EQ(edge.waypoints, (std::vector<WaypointPoint>{{120, -40.5}, {300, 0}}));
  EXPECT_EQ(edge.label, "raises");
  ASSERT_EQ(edge.param_values.size(), 1u);
  EXPECT_EQ(edge.param_values[0].edge_id, "e-1");

  ASSERT_EQ(graph_.regions.size(), 1u);
  EXPECT_EQ(graph_.regions[0].z_order, -2);
  EXPECT_TRUE(graph_.regions[0].is_locked);
  EXPECT_EQ(graph_.regions[0].height, 250.5);
}

// This holds only while the fixture spells out every member in the writer's order, layout and
// number form. A defaulted member left out of the file would be written anyway and break the
// match.
TEST_F(GraphFile, WritesTheSameBytesBack) { EXPECT_EQ(serialize_graph_export_pretty(graph_), text_); }

TEST_F(GraphFile, WaypointColumnText) {
  ASSERT_TRUE(graph_.edges.at(0).waypoints);
  const std::string column = serialize_waypoint_list_text(*graph_.edges[0].waypoints);
  // Coordinates are doubles, so 120 and 0 gain a ".0" in the text.
  EXPECT_EQ(column, R"([{"x":120.0,"y":-40.5},{"x":300.0,"y":0.0}])");
  auto points = decode_waypoint_point_list_json(column);
  ASSERT_TRUE(points) << points.error();
  EXPECT_EQ(*points, *graph_.edges[0].waypoints);
}

// Line feeds inside JSON strings are escaped, so with_crlf changes only the layout and the decoded
// documents must be equal.
TEST_F(GraphFile, CrLfLinesAndAFinalLineBreakReadTheSame) {
  auto graph = decode_graph_export_json(with_crlf(text_));
  ASSERT_TRUE(graph) << graph.error();
  EXPECT_EQ(*graph, graph_);
}

TEST_F(GraphFile, ResponseBodyIsTheCompactTextOfTheSameDocument) {
  // The leading "x" shows that append_text adds to the body and doesn't replace it.
  std::string body = "x";
  records::append_text(body, graph_);
  std::string expected = "x";
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // Drop the layout: line breaks with their indent and the blank after each colon.
    if (text_[i] == '\n') {
      while (i + 1 < text_.size() && text_[i + 1] == ' ') ++i;
    } else if (text_.compare(i, 3, "\": ") == 0) {
      expected += "\":";
      // Together with the loop's own step this passes three characters: quote, colon and blank.
      // The match doesn't track strings, so the fixture must not hold an escaped quote followed by
      // a colon and a blank.
      i += 2;
    } else {
      expected += text_[i];
    }
  }
  EXPECT_EQ(body, expected);
}

TEST_F(GraphFile, HashValueOrdersEveryObjectByKey) {
  const std::string hash = json::to_compact(records::to_hash_value(graph_));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(hash.rfind(R"({"bookmarks":)", 0), 0u) << hash;
  const auto at = [&](const char* key) { return hash.find(key); };
  EXPECT_LT(at(R"("edges":)"), at(R"("exportedAt":)"));
  EXPECT_LT(at(R"("regions":)"), at(R"("settings":{"edgeParamDefs":)"));
  // The closing brace in the pattern shows that the version is the last key of the outermost
  // object.
  EXPECT_LT(at(R"("settings":)"), at(R"("version":10})"));
  EXPECT_NE(hash.find(R"({"color":"#ff8800","confidence":80,"dataSource":)"), std::string::npos);
  EXPECT_NE(hash.find(R"({"x":120.0,"y":-40.5})"), std::string::npos);
  EXPECT_NE(hash.find(R"({"color":null,"createdAt":"2025-02-28T17:06:00+00:00","height":250.5,)"), std::string::npos);
  EXPECT_EQ(json::to_compact(records::to_hash_value(graph_.settings))
                .rfind(R"({"edgeParamDefs":[{"defaultValue":null,"displayName":"Line style",)", 0),
            0u);
}

// The document, its node list and the node use three levels, so 124 arrays in `dataSource` make
// 127, which is accepted, and 125 make 128, which is refused.
TEST_F(GraphFile, DocumentListAndNodeTakeThreeOfTheNestingLevels) {
  const auto file = [](int depth) {
    return R"({"version":10,"exportedAt":"t","settings":["p",[],[]],"edges":[],"nodes":[)"
           R"({"id":"n","title":"T","dateAdded":"d","x":0,"y":0,"links":[],"paramValues":[],)"
           R"("dataSource":)" +
           std::string(depth, '[') + std::string(depth, ']') + "}]}";
  };
  EXPECT_TRUE(decode_graph_export_json(file(124)));
  auto deeper = decode_graph_export_json(file(125));
  ASSERT_FALSE(deeper);
  EXPECT_EQ(deeper.error().rfind("recursion limit exceeded at line 1 column ", 0), 0u) << deeper.error();
}

TEST_F(GraphFile, AnEmptyObjectLacksTheVersion) {
  EXPECT_EQ(decode_graph_export_json("{}").error(), "missing field `version` at line 1 column 2");
}

TEST_F(GraphFile, UnknownMembersAreDroppedAndDefaultsWrittenOut) {
  auto graph = decode_graph_export_json(
      R"({"version":3,"exportedAt":"t","extra":{"a":[1,2]},"settings":["p",[],[]],"nodes":[],"edges":[]})");
  ASSERT_TRUE(graph) << graph.error();
  // Settings given in array form come back as an object, and the text ends at the brace with no
  // line break.
  EXPECT_EQ(serialize_graph_export_pretty(*graph),
            "{\n"
            "  \"version\": 3,\n"
            "  \"exportedAt\": \"t\",\n"
            "  \"settings\": {\n"
            "    \"presetName\": \"p\",\n"
            "    \"paramDefs\": [],\n"
            "    \"edgeParamDefs\": []\n"
            "  },\n"
            "  \"nodes\": [],\n"
            "  \"edges\": [],\n"
            "  \"regions\": [],\n"
            "  \"bookmarks\": null,\n"
            "  \"graphNotes\": null\n"
            "}");
}

}  // namespace
}  // namespace tes
