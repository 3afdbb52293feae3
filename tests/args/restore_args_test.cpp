/*
 * Checks the reading of complete nodes, edges, regions and media lists from JSON. Array lengths
 * are tried with prefixes of one valid element list, so the place where the text stops is all that
 * varies. Many object cases start from a small valid text and append fields to it. For nodes,
 * edges and regions a filled record also goes through `records::to_value` and
 * `records::from_value` and has to come back equal, which ties the reading side to the writing
 * side.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "arg_cases.hpp"
#include "json/value.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"
#include "records/region.hpp"

namespace tes {
namespace {

using test::check_cases;
using test::decoded;
using test::outcome;

constexpr auto restore_node = &outcome<TesNode>;
constexpr auto restore_edge = &outcome<TesEdge>;
constexpr auto restore_region = &outcome<TesRegion>;
// Media are also read as a bare list, and a bad entry is then reported under the element type, as
// in `expected struct NodeMedia`.
constexpr auto media_list = &outcome<std::vector<NodeMedia>>;

// A JSON array of the first `n` of `elements` (each element valid at its position).
std::string prefix(const std::vector<const char*>& elements, std::size_t n) {
  // `n` must not exceed the size of `elements`, because the index is not checked. Zero gives `[]`,
  // and two of the region elements give `["r","T"]`.
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) {
    // The comma goes in front of every element but the first, so none is left trailing, which JSON
    // does not allow.
    if (i) out += ",";
    out += elements[i];
  }
  return out + "]";
}

// 24 valid node elements and one more.
const std::vector<const char*> kNodeElements = {R"("n")", R"("T")", "null",  "null", R"("2024-01-01")",
                                                "1",      "2",      "null",  "null", "null",
                                                "null",   "[]",     "null",  "[]",   "[]",
                                                "[]",     "false",  "false", "0",    R"("standard")",
                                                "null",   "null",   "true",  "true", "1"};
// 11 valid region elements and one more.
const std::vector<const char*> kRegionElements = {R"("r")", R"("T")", "1",    "2",     "3",         "4",
                                                  "null",   "5",      "true", "false", R"("2024")", "1"};

// Holds the seven fields a node cannot do without and has no closing brace, so a caller has to add
// `}` or go through `node_with`.
const char* kSmallestNode = R"({"id":"n","title":"T","dateAdded":"2024-01-01","x":1,"y":2,"links":[],"paramValues":[])";

// The added text may repeat a key that the base already has, as `links` and `x` do below. The
// expected results depend on the later of the two being read: if the first, empty `links` counted,
// the bad link entries would go unnoticed.
std::string node_with(const char* more) { return std::string(kSmallestNode) + "," + more + "}"; }

TEST(RestoreNode, ArrayFormLengths) {
  struct Length {
    std::size_t elements;
    const char* want;
  };
  // The number reported is the position of the first needed element that is absent, which can be
  // larger than the array. With 10 elements, positions 10 to 12 take defaults and the read fails
  // at 13. With 14, position 14 takes its default and the read fails at 15, `paramValues`. From 16
  // on, whatever is left off has a default, up to the full 24.
  const Length lengths[] = {
      {0, "invalid length 0, expected struct TesNode with 24 elements"},
      {9, "invalid length 9, expected struct TesNode with 24 elements"},
      // Positions 10 to 12 may be left off; `links` at 13 may not.
      {10, "invalid length 13, expected struct TesNode with 24 elements"},
      {13, "invalid length 13, expected struct TesNode with 24 elements"},
      {14, "invalid length 15, expected struct TesNode with 24 elements"},
      {15, "invalid length 15, expected struct TesNode with 24 elements"},
      {16, "ok"},
      {20, "ok"},
      {24, "ok"},
      {25, "invalid length 25, expected fewer elements in array"},
  };
  for (const auto& [n, want] : lengths) {
    // Adds the length to a failure message, since every round runs the same check.
    SCOPED_TRACE(n);
    EXPECT_EQ(outcome<TesNode>(prefix(kNodeElements, n)), want);
  }
  TesNode sixteen = decoded<TesNode>(prefix(kNodeElements, 16));
  EXPECT_TRUE(sixteen.render_markdown);
  EXPECT_TRUE(sixteen.show_thumbnail);
  EXPECT_EQ(sixteen.kind, "standard");
  // The last eight of the 24 elements spell out the defaults, so leaving them off has to give the
  // same node. Changing one of them in `kNodeElements` would break this comparison.
  EXPECT_EQ(sixteen, decoded<TesNode>(prefix(kNodeElements, 24)));
}

TEST(RestoreNode, Refusals) {
  // Absent and null differ for the fields in these six texts: each has a default for a missing key
  // but is not nullable, so a written null is refused.
  const std::string null_kind = node_with(R"("kind":null)");
  const std::string null_tags = node_with(R"("tags":null)");
  const std::string null_media = node_with(R"("media":null)");
  const std::string null_z = node_with(R"("zOrder":null)");
  const std::string null_pinned = node_with(R"("isPinned":null)");
  const std::string null_thumb = node_with(R"("showThumbnail":null)");
  // Integer fields go by how the number is written, so 2.0 is refused although its value is whole.
  const std::string float_z = node_with(R"("zOrder":2.0)");
  const std::string big_confidence = node_with(R"("confidence":9223372036854775808)");
  const std::string bool_x = R"({"id":"n","title":"T","dateAdded":"d","x":true,"y":2,"links":[],"paramValues":[]})";
  const std::string null_tag = node_with(R"("tags":["a",null])");
  const std::string link_no_url = node_with(R"("links":[{"id":"l","nodeId":"n"}])");
  const std::string link_number = node_with(R"("links":[7])");
  // A link's label is nullable in the record, but the array form still needs an element for it at
  // position 3.
  const std::string link_short = node_with(R"("links":[["l","n","u"]])");
  // `value` is absent too and comes before `isEnabled` in the record, but it is nullable, so the
  // message passes over it.
  const std::string value_no_flag =
      node_with(R"("paramValues":[{"id":"v","nodeId":"n","paramDefId":"d","showOnCard":true}])");
  // The first entry is valid, so the refusal has to come from the second.
  const std::string media_second = node_with(R"("media":[["m","n","l","s","file","image",0,true],5])");
  // Messages for nested failures name the inner field or struct without a path to it, so a link
  // lacking `url` reads as if the node lacked it. In `{"x":true,"color":5}` the key `color` is
  // checked before `x`, and its 5 is what gets reported although `id` and other required fields
  // are missing as well.
  check_cases({
      {restore_node, null_kind.c_str(), "invalid type: null, expected a string"},
      {restore_node, null_tags.c_str(), "invalid type: null, expected a sequence"},
      {restore_node, null_media.c_str(), "invalid type: null, expected a sequence"},
      {restore_node, null_z.c_str(), "invalid type: null, expected i64"},
      {restore_node, null_pinned.c_str(), "invalid type: null, expected a boolean"},
      {restore_node, null_thumb.c_str(), "invalid type: null, expected a boolean"},
      {restore_node, float_z.c_str(), "invalid type: floating point `2.0`, expected i64"},
      {restore_node, big_confidence.c_str(), "invalid value: integer `9223372036854775808`, expected i64"},
      {restore_node, bool_x.c_str(), "invalid type: boolean `true`, expected f64"},
      {restore_node, null_tag.c_str(), "invalid type: null, expected a string"},
      {restore_node, link_no_url.c_str(), "missing field `url`"},
      {restore_node, link_number.c_str(), "invalid type: integer `7`, expected struct NodeLink"},
      {restore_node, link_short.c_str(), "invalid length 3, expected struct NodeLink with 4 elements"},
      {restore_node, value_no_flag.c_str(), "missing field `isEnabled`"},
      {restore_node, media_second.c_str(), "invalid type: integer `5`, expected struct NodeMedia"},
      {restore_node, R"({"Title":"T","id":"n","dateAdded":"d","x":1,"y":2,"links":[],"paramValues":[]})",
       "missing field `title`"},
      {restore_node, R"({"id":"n","dateAdded":"d","x":1,"y":2,"paramValues":[]})", "missing field `title`"},
      {restore_node, R"({"id":"n","title":"T","dateAdded":"d","x":1,"y":2})", "missing field `links`"},
      {restore_node, R"({"id":"n","title":"T","dateAdded":"d","x":1,"y":2,"links":[]})", "missing field `paramValues`"},
      // Wrong values before missing fields; of two, the key that sorts first.
      {restore_node, R"({"color":5})", "invalid type: integer `5`, expected a string"},
      {restore_node, R"({"x":true,"color":5})", "invalid type: integer `5`, expected a string"},
      {restore_node, "null", "invalid type: null, expected struct TesNode"},
  });
}

TEST(RestoreNode, Values) {
  TesNode smallest = decoded<TesNode>(std::string(kSmallestNode) + "}");
  // Starts from a default node and sets required fields alone, so the comparison also covers the
  // defaults of everything else.
  TesNode expected;
  expected.id = "n";
  expected.title = "T";
  expected.date_added = "2024-01-01";
  expected.x = 1;
  expected.y = 2;
  EXPECT_EQ(smallest, expected);
  EXPECT_EQ(smallest.kind, "standard");
  EXPECT_TRUE(smallest.render_markdown && smallest.show_thumbnail);
  EXPECT_FALSE(smallest.is_pinned || smallest.is_expand_pinned);

  // A width of zero stays a real value and is not confused with an unset one. Null is accepted for
  // `height` because that field is nullable.
  EXPECT_EQ(decoded<TesNode>(node_with(R"("x":10,"width":0,"height":null)")).width, 0.0);
  EXPECT_EQ(decoded<TesNode>(node_with(R"("zOrder":-2)")).z_order, -2);
  // An empty string is still a data source, while the null in the next check is none.
  EXPECT_EQ(decoded<TesNode>(node_with(R"("dataSource":"")")).data_source, json::Value(""));
  EXPECT_EQ(decoded<TesNode>(node_with(R"("dataSource":null)")).data_source, std::nullopt);
  // Required means that the key is present, so empty strings pass for `id`, `title` and
  // `dateAdded`.
  EXPECT_EQ(decoded<TesNode>(R"({"id":"","title":"","dateAdded":"","x":0,"y":0,"links":[],"paramValues":[]})").id, "");

  // A node as the system answers it reads back field for field.
  TesNode full = expected;
  // The height stays unset, so the round trip also covers a nullable member without a value.
  full.description = "about";
  full.color = "#abc";
  full.confidence = 3;
  full.impact_magnitude = -1;
  full.tags = {"x", "x"};
  full.data_source = json::Value(json::Object{{"a", json::Value(json::Array{1, json::Value(json::Object{})})}});
  // The first link names `other` as its node and still reads back unchanged, since reading does
  // not compare an entry's node id with the node around it.
  full.links = {{"l1", "other", "https://a", std::nullopt}, {"l2", "n", "u", ""}};
  full.media = {{"m1", "n", "cap", "C:/a.png", "file", "image", -3, false}};
  full.param_values = {{"v1", "n", "d1", std::nullopt, true, false}};
  full.is_pinned = true;
  full.z_order = 7;
  full.kind = "note";
  full.width = 120.5;
  full.render_markdown = false;
  json::Value answered = records::to_value(full);
  // Unset members are written as well: the count matches the 24 elements of the array form
  // although the height is empty. A writer that skipped unset members would stop the test here.
  ASSERT_EQ(answered.as_object()->size(), 24u);
  EXPECT_EQ(records::from_value<TesNode>(answered).value(), full);
}

TEST(RestoreNode, MediaList) {
  // `showOnCard` and `sortOrder` have no defaults in a stored entry, and the array form needs all
  // eight elements, whereas the input record for adding media fills in `showOnCard`. `sortOrder`
  // is an integer, so 2.0 fails just as 2.5 does, and 9223372036854775808 is one past the signed
  // 64-bit maximum.
  check_cases({
      {media_list,
       R"([{"id":"m","nodeId":"n","label":"l","src":"s","srcType":"file","mediaType":"image","sortOrder":1}])",
       "missing field `showOnCard`"},
      {media_list,
       R"([{"id":"m","nodeId":"n","label":"l","src":"s","srcType":"file","mediaType":"image","showOnCard":true}])",
       "missing field `sortOrder`"},
      {media_list, R"([["m","n","l","s","file","image",2.5,true]])",
       "invalid type: floating point `2.5`, expected i64"},
      {media_list, R"([["m","n","l","s","file","image",2.0,true]])",
       "invalid type: floating point `2.0`, expected i64"},
      {media_list, R"([["m","n","l","s","file","image",9223372036854775808,true]])",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {media_list, R"([["m","n","l","s","file","image",1]])",
       "invalid length 7, expected struct NodeMedia with 8 elements"},
      {media_list, R"([["m","n",null,"s","file","image",1,true]])", "invalid type: null, expected a string"},
      {media_list, R"(["m"])", "invalid type: string \"m\", expected struct NodeMedia"},
      {media_list, "[true]", "invalid type: boolean `true`, expected struct NodeMedia"},
      {media_list, "[null]", "invalid type: null, expected struct NodeMedia"},
  });
  // A negative sort order is accepted and kept.
  EXPECT_EQ(decoded<std::vector<NodeMedia>>(R"([["m","n","l","s","file","image",-3,false]])"),
            (std::vector<NodeMedia>{{"m", "n", "l", "s", "file", "image", -3, false}}));
  EXPECT_TRUE(decoded<std::vector<NodeMedia>>("[]").empty());
}

TEST(RestoreRegion, ArrayFormLengths) {
  struct Length {
    std::size_t elements;
    const char* want;
  };
  // `color` at position 6 is nullable but still needs its element, so six elements fail at 6. With
  // seven, positions 7 to 9 are filled in and the read fails at 10, which is why the reported
  // length is larger than the array.
  const Length lengths[] = {
      {5, "invalid length 5, expected struct TesRegion with 11 elements"},
      {6, "invalid length 6, expected struct TesRegion with 11 elements"},
      // The defaults of 7 to 9 never help: `createdAt` at 10 is required.
      {7, "invalid length 10, expected struct TesRegion with 11 elements"},
      {8, "invalid length 10, expected struct TesRegion with 11 elements"},
      {10, "invalid length 10, expected struct TesRegion with 11 elements"},
      {11, "ok"},
      {12, "invalid length 12, expected fewer elements in array"},
  };
  for (const auto& [n, want] : lengths) {
    SCOPED_TRACE(n);
    EXPECT_EQ(outcome<TesRegion>(prefix(kRegionElements, n)), want);
  }
  // Elements present at 7 to 9 are read before the length fails.
  EXPECT_EQ(outcome<TesRegion>(R"(["r","T",1,2,3,4,null,5,true])"),
            "invalid length 10, expected struct TesRegion with 11 elements");
  // The string stands at position 8, where a flag belongs, and is reached before the absent
  // position 10, so it decides the message. With `true` in the same place the length is reported
  // instead.
  EXPECT_EQ(outcome<TesRegion>(R"(["r","T",1,2,3,4,null,5,"yes"])"),
            "invalid type: string \"yes\", expected a boolean");
}

TEST(RestoreRegion, ObjectForm) {
  // The text ends without a comma, so a tail that adds a field brings its own, and `with("}")`
  // gives the smallest valid region.
  const char* head = R"({"id":"r","title":"T","x":1,"y":2,"width":3,"height":4,"createdAt":"c")";
  // The lambda captures `head` by reference and returns a new string. The named constants below
  // keep those strings alive for the `c_str()` pointers in the table.
  auto with = [&](const char* rest) { return std::string(head) + rest; };
  const std::string float_z = with(R"(,"zOrder":1.5})");
  const std::string null_z = with(R"(,"zOrder":null})");
  const std::string big_z = with(R"(,"zOrder":9223372036854775808})");
  const std::string null_locked = with(R"(,"isLocked":null})");
  const std::string null_minimized = with(R"(,"isMinimized":null})");
  // The z-order and the two flags may be absent but not null. With `x` and `width` both missing,
  // `x` is named, because a stored region puts position before size, unlike the update input.
  check_cases({
      {restore_region, float_z.c_str(), "invalid type: floating point `1.5`, expected i64"},
      {restore_region, null_z.c_str(), "invalid type: null, expected i64"},
      {restore_region, big_z.c_str(), "invalid value: integer `9223372036854775808`, expected i64"},
      {restore_region, null_locked.c_str(), "invalid type: null, expected a boolean"},
      {restore_region, null_minimized.c_str(), "invalid type: null, expected a boolean"},
      {restore_region, R"({"id":"r","title":"T","x":1,"y":2,"width":3,"height":4})", "missing field `createdAt`"},
      {restore_region, R"({"id":"r","title":"T","y":2,"height":4,"createdAt":"c"})", "missing field `x`"},
      {restore_region, "1", "invalid type: integer `1`, expected struct TesRegion"},
  });
  // Absent fields come out as no color, a z-order of 0 and both flags false.
  EXPECT_EQ(decoded<TesRegion>(with("}")), (TesRegion{"r", "T", 1, 2, 3, 4, std::nullopt, 0, false, false, "c"}));
  EXPECT_EQ(decoded<TesRegion>(with(R"(,"zOrder":-4,"color":""})")).z_order, -4);
  EXPECT_EQ(decoded<TesRegion>(with(R"(,"color":""})")).color, std::optional<std::string>(""));
  // The color, z-order and flags all differ from their defaults, so one that was lost in writing
  // or reading would show.
  TesRegion full{"r", "T", -1, 2.5, 3, 4, "#fff", 9, true, true, "2024-01-01T00:00:00Z"};
  EXPECT_EQ(records::from_value<TesRegion>(records::to_value(full)).value(), full);
}

TEST(RestoreEdge, Refusals) {
  // Five elements run out at position 5, where `paramValues` belongs, and that field has no
  // default. For the input-shaped value the missing `id` is that of the nested value, as the edge
  // around it has one. A waypoint is a record too, so `[1]` fails for want of its second
  // coordinate.
  check_cases({
      {restore_edge, R"({"id":"e","sourceId":"a","targetId":"b"})", "missing field `paramValues`"},
      {restore_edge, R"({"sourceId":"a","targetId":"b","paramValues":[]})", "missing field `id`"},
      {restore_edge, R"({"color":5})", "invalid type: integer `5`, expected a string"},
      {restore_edge, R"({"label":5,"color":5})", "invalid type: integer `5`, expected a string"},
      {restore_edge, R"({"id":"e","sourceId":"a","targetId":"b","paramValues":null})",
       "invalid type: null, expected a sequence"},
      // An input-shaped parameter value lacks the stored value's id.
      {restore_edge,
       R"({"id":"e","sourceId":"a","targetId":"b","paramValues":[{"paramDefId":"d","value":null,"isEnabled":true}]})",
       "missing field `id`"},
      {restore_edge, R"({"id":"e","sourceId":"a","targetId":"b","paramValues":[1]})",
       "invalid type: integer `1`, expected struct EdgeParamValue"},
      {restore_edge, R"({"id":"e","sourceId":"a","targetId":"b","paramValues":[],"waypoints":[[1]]})",
       "invalid length 1, expected struct WaypointPoint with 2 elements"},
      {restore_edge, R"(["e","a","b",null,null])", "invalid length 5, expected struct TesEdge with 10 elements"},
      {restore_edge, R"(["e","a","b",null,null,[],null,null,null,null,null])",
       "invalid length 11, expected fewer elements in array"},
      {restore_edge, "null", "invalid type: null, expected struct TesEdge"},
  });
}

TEST(RestoreEdge, Values) {
  TesEdge smallest = decoded<TesEdge>(R"({"id":"e","sourceId":"a","targetId":"b","paramValues":[]})");
  EXPECT_EQ(smallest, (TesEdge{"e", "a", "b", {}, {}, {}, {}, {}, {}, {}}));
  // Six elements are enough, since the four after `paramValues` may be left off.
  EXPECT_EQ(decoded<TesEdge>(R"(["e","a","b",null,null,[]])"), smallest);

  // The parameter value names `other` and not the edge `e`, and it has to read back that way, as
  // no link between the two is enforced.
  TesEdge full{"e",
               "a",
               "b",
               "right",
               "left",
               {{"v", "other", "d", std::nullopt, true}},
               std::vector<WaypointPoint>{{120, -40.5}, {300, 0}},
               "ext",
               "causes",
               "#000"};
  EXPECT_EQ(records::from_value<TesEdge>(records::to_value(full)).value(), full);
  // A waypoint list with no points takes the same trip and has to come back as an empty list, not
  // as an absent one.
  full.waypoints = std::vector<WaypointPoint>{};
  EXPECT_EQ(records::from_value<TesEdge>(records::to_value(full)).value(), full);
}

}  // namespace
}  // namespace tes
