// Writing the graph records: key order in each form, null for absent values, number and
// string texts inside records, the answer documents, and the key matchers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "json/write.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/graph_export.hpp"
#include "records/graph_settings.hpp"
#include "records/node.hpp"
#include "records/preset.hpp"
#include "records/region.hpp"
#include "records/trace_result.hpp"

namespace tes {
namespace {

// Sets just the three texts the tests look for; the other fields keep the defaults of TesNode. The
// full-text expectations below rely on those defaults, such as kind "standard", renderMarkdown
// true and x 0.0, so changing a default in the record changes these texts too.
TesNode bare_node() {
  TesNode node;
  node.id = "n";
  node.title = "T";
  node.date_added = "d";
  return node;
}

// The hash form sorts keys by their written names instead of following the record's own field
// order, so "dataSource" comes before "dateAdded" and "id" is in the middle.
TEST(RecordWriting, NodeValueFormListsKeysInKeyOrder) {
  TesNode node = bare_node();
  // The free value is out of order at two depths, z before a and y before b inside an array. Both
  // levels must come out sorted, which shows that the sorting reaches objects nested in arrays.
  node.data_source = json::Value(json::Object{{"z", 1}, {"a", json::Array{json::Object{{"y", 0}, {"b", 2}}}}});
  EXPECT_EQ(json::to_compact(records::to_hash_value(node)),
            R"({"color":null,"confidence":null,"dataSource":{"a":[{"b":2,"y":0}],"z":1},"dateAdded":"d",)"
            R"("description":null,"eventDate":null,"externalId":null,"height":null,"id":"n",)"
            R"("impactMagnitude":null,"isExpandPinned":false,"isPinned":false,"kind":"standard",)"
            R"("links":[],"media":[],"paramValues":[],"renderMarkdown":true,"showThumbnail":true,)"
            R"("tags":[],"title":"T","width":null,"x":0.0,"y":0.0,"zOrder":0})");
}

// The hash form written straight from a record is the text of its key-ordered value tree:
// free values with unordered and repeated keys, non-finite floats, sub-records, a 32-bit float.
TEST(RecordWriting, StreamedHashFormIsTheTextOfTheHashValue) {
  TesNode node = bare_node();
  // Key b appears twice at the top and y twice inside, next to an empty key and a NaN. The
  // expectation is the text of the value tree, not a literal, so this test requires both routes to
  // settle repeated keys alike without saying which entry wins.
  node.data_source = json::Value(json::Object{
      {"z", 1}, {"b", json::Array{json::Object{{"y", 0}, {"y", 2.5}, {"", nullptr}}}}, {"a", NAN}, {"b", true}});
  node.width = std::numeric_limits<double>::infinity();
  node.y = 0.1;
  node.links.push_back({"l", "n", "u", "label"});
  node.param_values.push_back({"v", "n", "d", "x", true, false});
  TesEdge edge;
  // Gives the optional list a point, so the edge covers a sub-record inside an optional vector,
  // with a NaN coordinate in it.
  edge.waypoints = std::vector<WaypointPoint>{{1.5, NAN}};
  // A generic lambda, so the node, the edge and the float vector each go through the write_hash
  // that fits their own type, into a fresh string.
  const auto streamed = [](const auto& record) {
    std::string out;
    json::Writer w(out);
    records::write_hash(w, record);
    return out;
  };
  EXPECT_EQ(streamed(node), json::to_compact(records::to_hash_value(node)));
  EXPECT_EQ(streamed(edge), json::to_compact(records::to_hash_value(edge)));
  // 0.1f is not the double 0.1; widened it is about 0.100000001490116. The two routes must
  // therefore treat the 32-bit value the same way, or their digits would differ.
  EXPECT_EQ(streamed(std::vector<float>{0.1f, 3.0f}),
            json::to_compact(records::to_hash_value(std::vector<float>{0.1f, 3.0f})));
}

TEST(RecordWriting, CommandAnswerAndResponseBodyAreTheSameText) {
  TesNode node = bare_node();
  node.title = "a\tb\"c\xc3\xa9\x01/";
  // A whole number in a floating-point field keeps its fraction, so 3 is written as 3.0, while the
  // integer confidence below is written as -5.
  node.x = 3;
  node.y = 0.1;
  // JSON has no NaN or infinity, so both sizes are expected as null, the same text an absent size
  // gives.
  node.width = std::numeric_limits<double>::quiet_NaN();
  node.height = std::numeric_limits<double>::infinity();
  node.confidence = -5;
  node.links.push_back({"l", "n", "u", std::nullopt});
  node.param_values.push_back({"v", "n", "d", std::nullopt, true, false});
  const std::string text = records::to_text(node);
  // Here the keys follow the order of the record, id first and showThumbnail last, unlike the
  // sorted hash form. The é bytes need an ordinary literal between the raw ones, because a raw
  // string would keep \xc3 as four characters.
  EXPECT_EQ(
      text,
      R"({"id":"n","title":"a\tb\"c)"
      "\xc3\xa9"
      R"(\u0001/","description":null,"eventDate":null,)"
      R"("dateAdded":"d","x":3.0,"y":0.1,"color":null,"confidence":-5,"impactMagnitude":null,)"
      R"("externalId":null,"tags":[],"dataSource":null,)"
      R"("links":[{"id":"l","nodeId":"n","url":"u","label":null}],"media":[],)"
      R"("paramValues":[{"id":"v","nodeId":"n","paramDefId":"d","value":null,"isEnabled":true,"showOnCard":false}],)"
      R"("isPinned":false,"isExpandPinned":false,"zOrder":0,"kind":"standard",)"
      R"("width":null,"height":null,"renderMarkdown":true,"showThumbnail":true})");
  // Starting from "[" shows that append_text adds to the end of the buffer and leaves what is
  // already there.
  std::string body = "[";
  records::append_text(body, node);
  EXPECT_EQ(body, "[" + text);
  // The hash value holds a non-finite float as null too.
  EXPECT_TRUE(records::to_hash_value(node).find("width")->is_null());
}

TEST(RecordWriting, WaypointListTexts) {
  EXPECT_EQ(serialize_waypoint_list_text({}), "[]");
  // The points cover the number forms: 3 gains a fraction, 1e16 and 0.000001 use an exponent,
  // negative zero keeps its sign and NaN turns into null.
  EXPECT_EQ(serialize_waypoint_list_text({{3, -0.5}, {1e16, 0.000001}, {-0.0, NAN}}),
            R"([{"x":3.0,"y":-0.5},{"x":1e+16,"y":1e-6},{"x":-0.0,"y":null}])");
  auto empty = decode_waypoint_point_list_json(" [] ");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // Columns count the characters read when the error is found: four for null, none for empty
  // input. In the last case the missing x is noticed when the object closes, and that brace is the
  // eighth character.
  EXPECT_EQ(decode_waypoint_point_list_json("null").error(),
            "invalid type: null, expected a sequence at line 1 column 4");
  EXPECT_EQ(decode_waypoint_point_list_json("").error(), "EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(decode_waypoint_point_list_json(R"([{"y":1}])").error(), "missing field `x` at line 1 column 8");
}

TEST(RecordWriting, EdgeWritesAbsentAndEmptyWaypointsApart) {
  TesEdge edge{"e", "a", "b"};
  EXPECT_EQ(records::to_text(edge),
            R"({"id":"e","sourceId":"a","targetId":"b","sourceHandle":null,"targetHandle":null,)"
            R"("paramValues":[],"waypoints":null,"externalId":null,"label":null,"color":null})");
  // emplace() with no arguments makes the optional hold an empty list. That is written as [],
  // whereas the untouched optional above gives null.
  edge.waypoints.emplace();
  edge.param_values.push_back({"v", "e", "d", "x", false});
  EXPECT_EQ(records::to_text(edge),
            R"({"id":"e","sourceId":"a","targetId":"b","sourceHandle":null,"targetHandle":null,)"
            R"("paramValues":[{"id":"v","edgeId":"e","paramDefId":"d","value":"x","isEnabled":false}],)"
            R"("waypoints":[],"externalId":null,"label":null,"color":null})");
  // Reading the text back must keep the empty list distinct from an absent one; decoding [] to no
  // value would make the comparison with edge fail.
  auto back = records::decode_json<TesEdge>(records::to_text(edge));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, edge);
}

TEST(RecordWriting, RegionText) {
  // The neighbouring flags differ, locked true and minimized false, so swapping them would show in
  // both texts.
  TesRegion region{"r", "R", 1, 2, 400, 250.5, std::nullopt, -2, true, false, "c"};
  EXPECT_EQ(records::to_text(region),
            R"({"id":"r","title":"R","x":1.0,"y":2.0,"width":400.0,"height":250.5,"color":null,)"
            R"("zOrder":-2,"isLocked":true,"isMinimized":false,"createdAt":"c"})");
  EXPECT_EQ(json::to_compact(records::to_hash_value(region)),
            R"({"color":null,"createdAt":"c","height":250.5,"id":"r","isLocked":true,)"
            R"("isMinimized":false,"title":"R","width":400.0,"x":1.0,"y":2.0,"zOrder":-2})");
}

TEST(RecordWriting, TraceResultText) {
  // The seed is itself a node at hop 0 but is not counted as reached: one node goes with a count
  // of 0 here, and three nodes with a count of 2 below.
  TraceResult seed_only{"s", TraceDirection::Upstream, {{"s", 0}}, {}, 0, 0};
  EXPECT_EQ(records::to_text(seed_only),
            R"({"seedId":"s","direction":"upstream","nodes":[{"id":"s","hop":0}],"edgeIds":[],)"
            R"("reachedCount":0,"maxHop":0})");
  TraceResult walk{"s", TraceDirection::Downstream, {{"s", 0}, {"a", 1}, {"b", 2}}, {"e1", "e2"}, 2, 2};
  const std::string text = records::to_text(walk);
  EXPECT_EQ(text, R"({"seedId":"s","direction":"downstream","nodes":[{"id":"s","hop":0},{"id":"a","hop":1},)"
                  R"({"id":"b","hop":2}],"edgeIds":["e1","e2"],"reachedCount":2,"maxHop":2})");
  std::string body;
  records::append_text(body, walk);
  EXPECT_EQ(body, text);
}

TEST(RecordWriting, GraphSettingsText) {
  GraphSettings settings;
  settings.active_preset_id = "p1";
  settings.presets.push_back({"p1", "General", true, "2024-01-01T00:00:00Z"});
  NodeParamDef def{"d", "p1", "Status", "select_color", std::nullopt, true, false, 0, {}};
  // The option has to be added before def is pushed, because push_back stores a copy. def stays
  // intact and its option is used again for the hash form at the end.
  def.options.push_back({"o", "d", "open", "Open", "#388bfd", 0});
  settings.param_defs.push_back(def);
  settings.edge_param_defs.push_back({"ed", "p1", "Width", "number", "2", false, false, false, true, 1, {}});
  const std::string text = records::to_text(settings);
  EXPECT_EQ(text, R"({"activePresetId":"p1","presets":[{"id":"p1","name":"General","isBuiltin":true,)"
                  R"("createdAt":"2024-01-01T00:00:00Z"}],"paramDefs":[{"id":"d","presetId":"p1",)"
                  R"("displayName":"Status","paramType":"select_color","defaultValue":null,"drivesColor":true,)"
                  R"("showOnCardDefault":false,"sortOrder":0,"options":[{"id":"o","paramDefId":"d",)"
                  R"("valueSlug":"open","label":"Open","color":"#388bfd","sortOrder":0}]}],)"
                  R"("edgeParamDefs":[{"id":"ed","presetId":"p1","displayName":"Width","paramType":"number",)"
                  R"("defaultValue":"2","drivesArrow":false,"drivesStyle":false,"drivesColor":false,)"
                  R"("drivesWidth":true,"sortOrder":1,"options":[]}]})");
  std::string body;
  records::append_text(body, settings);
  EXPECT_EQ(body, text);
  EXPECT_EQ(json::to_compact(records::to_hash_value(def.options[0])),
            R"({"color":"#388bfd","id":"o","label":"Open","paramDefId":"d","sortOrder":0,"valueSlug":"open"})");
}

TEST(RecordWriting, KeyMatchersAndExpectationTexts) {
  // A table, a key to look up and the expected index. For a key the table lacks, the expected
  // result is its number of fields, one past the last index: 24 for TesNode, whose last key
  // showThumbnail is 23.
  struct Match {
    const records::TableInfo* table;
    const char* key;
    std::size_t field;
  };
  // Matching is exact. Another case ("ID", "islocked"), a snake_case spelling, the empty key and a
  // key of a sibling record, such as showOnCardDefault on EdgeParamDef, all give the no-match
  // index.
  const Match cases[] = {
      {&TesNode::table(), "id", 0},
      {&TesNode::table(), "eventDate", 3},
      {&TesNode::table(), "showThumbnail", 23},
      {&TesNode::table(), "ID", 24},
      {&TesNode::table(), "event_date", 24},
      {&TesNode::table(), "", 24},
      {&NodeMedia::table(), "showOnCard", 7},
      {&NodeMedia::table(), "url", 8},
      {&TesEdge::table(), "waypoints", 6},
      {&TesEdge::table(), "Color", 10},
      {&TesRegion::table(), "createdAt", 10},
      {&TesRegion::table(), "islocked", 11},
      {&NodeParamDef::table(), "options", 8},
      {&NodeParamDef::table(), "drivesArrow", 9},
      {&EdgeParamDef::table(), "drivesWidth", 8},
      {&EdgeParamDef::table(), "showOnCardDefault", 11},
      {&GraphExport::table(), "graphNotes", 7},
      {&GraphExport::table(), "Version", 8},
  };
  for (const Match& m : cases) EXPECT_EQ(m.table->match(m.key), m.field) << m.key;

  EXPECT_EQ(TesNode::table().expecting, "struct TesNode");
  EXPECT_EQ(EdgeParamOption::table().expecting, "struct EdgeParamOption");
  EXPECT_EQ(GraphExportSettings::table().expecting, "struct GraphExportSettings");
  // The element count in this text equals the no-match index used above, so adding a field to the
  // record means updating both.
  EXPECT_EQ(TesNode::table().length, "struct TesNode with 24 elements");
  EXPECT_EQ(NodeParamOption::table().length, "struct NodeParamOption with 6 elements");
}

}  // namespace
}  // namespace tes
