/*
 * Checks how the edge commands' arguments turn from JSON into input records, and which error text
 * a caller gets when they don't fit. Each case parses its text into a value tree and converts the
 * tree into one record type. The refusal table compares error strings, while the value test
 * compares whole records or single fields. Because conversion starts from a parsed tree, these
 * errors carry no line or column.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "arg_cases.hpp"
#include "json/value.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/inputs/edge_inputs.hpp"

namespace tes {
namespace {

using test::check_cases;
using test::decoded;
using test::outcome;

// Each name is a pointer to one instantiation of outcome, so a table row picks its record type
// simply by naming a function with a common signature.
constexpr auto create_edge = &outcome<CreateEdgeInput>;
constexpr auto update_edge = &outcome<UpdateEdgeInput>;
constexpr auto update_waypoints = &outcome<UpdateEdgeWaypointsInput>;
constexpr auto param_value = &outcome<EdgeParamValueInput>;

TEST(EdgeInputs, Refusals) {
  // Keys must match exactly, so sourceID and source_id are unknown keys and sourceId counts as
  // missing. When several required fields are absent, the first in field order is named:
  // {"label":{"x":1}} lacks both ends but reports sourceId. For arrays the message tells the two
  // directions apart: too short names the struct and its full size, too long says that fewer
  // elements were expected. A null is no substitute for a list in paramValues or for a boolean in
  // isEnabled.
  check_cases({
      {create_edge, R"({"sourceId":"a","targetId":"b","paramValues":null})", "invalid type: null, expected a sequence"},
      {create_edge, R"({"label":{"x":1}})", "missing field `sourceId`"},
      {create_edge, R"({"sourceID":"a","targetId":"b"})", "missing field `sourceId`"},
      {create_edge, R"({"source_id":"a","targetId":"b"})", "missing field `sourceId`"},
      {create_edge, R"({"sourceId":"a"})", "missing field `targetId`"},
      {create_edge, R"({"sourceId":"a","targetId":"b","sourceHandle":1})",
       "invalid type: integer `1`, expected a string"},
      {create_edge, R"(["a","b"])", "invalid length 2, expected struct CreateEdgeInput with 7 elements"},
      {create_edge, R"(["a","b",null])", "invalid length 3, expected struct CreateEdgeInput with 7 elements"},
      {create_edge, R"(["a","b",null,null,[],null,null,1])", "invalid length 8, expected fewer elements in array"},
      {create_edge, "null", "invalid type: null, expected struct CreateEdgeInput"},
      {create_edge, R"({"sourceId":"a","targetId":"b","paramValues":[7]})",
       "invalid type: integer `7`, expected struct EdgeParamValueInput"},
      {update_edge, "{}", "missing field `id`"},
      {update_edge, "[]", "invalid length 0, expected struct UpdateEdgeInput with 4 elements"},
      {update_edge, R"(["e",[],null,null,null])", "invalid length 5, expected fewer elements in array"},
      {update_waypoints, R"({"id":"e","waypoints":{"x":1,"y":2}})", "invalid type: map, expected a sequence"},
      {update_waypoints, R"({"id":"e","waypoints":[7]})", "invalid type: integer `7`, expected struct WaypointPoint"},
      {update_waypoints, R"({"id":"e","waypoints":[{"x":true,"y":1}]})", "invalid type: boolean `true`, expected f64"},
      {update_waypoints, R"({"id":"e","waypoints":[{"x":1,"y":1},{"x":1}]})", "missing field `y`"},
      {update_waypoints, R"({"id":"e","waypoints":[[3]]})",
       "invalid length 1, expected struct WaypointPoint with 2 elements"},
      {update_waypoints, R"(["e"])", "invalid length 1, expected struct UpdateEdgeWaypointsInput with 2 elements"},
      {update_waypoints, R"({"waypoints":null})", "missing field `id`"},
      {param_value, R"({"paramDefId":"d","value":5,"isEnabled":true})", "invalid type: integer `5`, expected a string"},
      {param_value, R"({"paramDefId":"d"})", "missing field `isEnabled`"},
      {param_value, R"({"paramDefId":"d","isEnabled":null})", "invalid type: null, expected a boolean"},
      {param_value, R"({"isEnabled":true})", "missing field `paramDefId`"},
      {param_value, R"(["d",null])", "invalid length 2, expected struct EdgeParamValueInput with 3 elements"},
  });
}

TEST(EdgeInputs, Values) {
  // The input has no label field, so the key is skipped and its wrong-looking type is never
  // examined.
  EXPECT_EQ(decoded<CreateEdgeInput>(R"({"sourceId":"a","targetId":"b","label":5})"),
            (CreateEdgeInput{"a", "b", {}, {}, {}, {}, {}}));
  // Four elements are enough and three are not: the two handles may be null but must hold their
  // places in an array, while the fields from paramValues on may be cut off at the end.
  EXPECT_EQ(decoded<CreateEdgeInput>(R"(["a","b",null,null])"), (CreateEdgeInput{"a", "b", {}, {}, {}, {}, {}}));
  // Nested records accept the array form too, and the final empty string stays a value distinct
  // from an absent one.
  EXPECT_EQ(decoded<CreateEdgeInput>(R"(["a","b","right","left",[["d","v",true]],"x",""])"),
            (CreateEdgeInput{"a", "b", "right", "left", {{"d", "v", true}}, "x", ""}));
  // A stored parameter value reads as an input, its id and edge skipped.
  EXPECT_EQ(
      decoded<CreateEdgeInput>(
          R"({"sourceId":"a","targetId":"b","paramValues":[{"id":"v","edgeId":"e","paramDefId":"d","value":null,"isEnabled":false}]})")
          .param_values,
      (std::vector<EdgeParamValueInput>{{"d", std::nullopt, false}}));

  EXPECT_EQ(decoded<UpdateEdgeInput>(R"({"id":"e"})"), (UpdateEdgeInput{"e", {}, {}, {}}));
  EXPECT_EQ(decoded<UpdateEdgeInput>(R"(["e"])"), (UpdateEdgeInput{"e", {}, {}, {}}));
  // An empty label is kept as a present value, so an update can tell "set to empty" from "not
  // given". The number in sourceId does no harm, as this record has no such field.
  EXPECT_EQ(decoded<UpdateEdgeInput>(R"({"id":"e","label":"","color":null,"sourceId":1})").label,
            std::optional<std::string>(""));

  // Absent and null waypoints both read as no value, but an empty list is a value of its own. In
  // the array form the place must still be filled, so ["e",null] is accepted where ["e"] is
  // refused.
  EXPECT_EQ(decoded<UpdateEdgeWaypointsInput>(R"({"id":"e"})").waypoints, std::nullopt);
  EXPECT_EQ(decoded<UpdateEdgeWaypointsInput>(R"({"id":"e","waypoints":null})").waypoints, std::nullopt);
  EXPECT_EQ(decoded<UpdateEdgeWaypointsInput>(R"(["e",null])").waypoints, std::nullopt);
  auto empty = decoded<UpdateEdgeWaypointsInput>(R"({"id":"e","waypoints":[]})").waypoints;
  // Stops the test before the optional is dereferenced.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // Points in object and array form may stand in one list, and whole numbers are accepted for the
  // floating-point coordinates.
  EXPECT_EQ(decoded<UpdateEdgeWaypointsInput>(R"({"id":"e","waypoints":[{"x":10,"y":-2.5},[3,4]]})").waypoints,
            (std::vector<WaypointPoint>{{10, -2.5}, {3, 4}}));

  EXPECT_EQ(decoded<EdgeParamValueInput>(R"({"paramDefId":"d","isEnabled":true})"),
            (EdgeParamValueInput{"d", std::nullopt, true}));
  EXPECT_EQ(decoded<EdgeParamValueInput>(R"(["d","",false])"), (EdgeParamValueInput{"d", "", false}));
  // Builds the value tree by hand and converts it directly, which shows that a bare list type is
  // read and refused by the same rules as a list inside a record.
  EXPECT_EQ(records::from_value<std::vector<EdgeParamValueInput>>(json::Value("x")).error(),
            "invalid type: string \"x\", expected a sequence");
}

}  // namespace
}  // namespace tes
