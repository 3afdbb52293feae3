/*
 * Checks the decoding of node creation, node update, parameter value and position list arguments
 * from JSON. Message tables cover what is refused, and record comparisons cover what is accepted,
 * including the values filled in for absent fields. A record can be given as an object, whose
 * unknown keys are ignored, or as an array, whose elements are matched by position. The two forms
 * can be mixed across levels, so an object may carry parameter values written as arrays. A bad
 * entry in a nested list fails the whole argument.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arg_cases.hpp"
#include "json/value.hpp"
#include "records/field_table.hpp"
#include "records/inputs/node_inputs.hpp"

namespace tes {
namespace {

using test::check_cases;
using test::decoded;
using test::outcome;

constexpr auto create_node = &outcome<CreateNodeInput>;
constexpr auto update_node = &outcome<UpdateNodeInput>;
constexpr auto param_value = &outcome<NodeParamValueInput>;
// A list can be a whole argument by itself, so the vector is decoded directly with no record
// around it.
constexpr auto positions = &outcome<std::vector<NodePosition>>;

TEST(NodeInputs, CreateNodeRefusals) {
  // `confidence` and `impactMagnitude` take integers in the signed 64-bit range.
  // 9223372036854775808 is one above the maximum, which makes it an `invalid value` and not an
  // `invalid type`. `kind` and `paramValues` may be absent but not null, since they have defaults
  // and are not nullable. In array form the first eight elements are needed, so seven run out at
  // position 7 and report length 7, while fourteen are one more than the record has.
  check_cases({
      {create_node, R"({"x":1,"y":2})", "missing field `title`"},
      {create_node, R"({"title":"A","x":1})", "missing field `y`"},
      {create_node, R"({"title":"A","x":1,"y":2,"kind":null})", "invalid type: null, expected a string"},
      {create_node, R"({"title":"A","x":1,"y":2,"impactMagnitude":2.5})",
       "invalid type: floating point `2.5`, expected i64"},
      {create_node, R"({"title":"A","x":1,"y":2,"confidence":1.5})",
       "invalid type: floating point `1.5`, expected i64"},
      // Written with a fraction or an exponent: refused whatever the value.
      {create_node, R"({"title":"A","x":1,"y":2,"confidence":3.0})",
       "invalid type: floating point `3.0`, expected i64"},
      {create_node, R"({"title":"A","x":1,"y":2,"confidence":1e3})",
       "invalid type: floating point `1000.0`, expected i64"},
      {create_node, R"({"title":"A","x":1,"y":2,"confidence":1e16})",
       "invalid type: floating point `1e16`, expected i64"},
      {create_node, R"({"title":"A","x":1,"y":2,"confidence":1e-6})",
       "invalid type: floating point `1e-6`, expected i64"},
      {create_node, R"({"title":"A","x":1,"y":2,"confidence":0.00001})",
       "invalid type: floating point `0.00001`, expected i64"},
      {create_node, R"({"title":"A","x":1,"y":2,"confidence":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {create_node, R"({"title":"A","x":"10","y":2})", "invalid type: string \"10\", expected f64"},
      {create_node, R"({"title":"A","x":1,"y":2,"tags":"a"})", "invalid type: string \"a\", expected a sequence"},
      {create_node, R"({"title":"A","x":1,"y":2,"paramValues":null})", "invalid type: null, expected a sequence"},
      // A failing parameter value is met while walking, before the missing `title`.
      {create_node, R"({"paramValues":[5]})", "invalid type: integer `5`, expected struct NodeParamValueInput"},
      {create_node, R"(["A",null,null,1,2,null,null])",
       "invalid length 7, expected struct CreateNodeInput with 13 elements"},
      {create_node, R"(["A",null,null,1,2,null,null,null,[],null,[],null,"k",0])",
       "invalid length 14, expected fewer elements in array"},
      {create_node, R"(["A",null,null,1,2,null,null,null,[],null,[],null,null])",
       "invalid type: null, expected a string"},
      {create_node, "null", "invalid type: null, expected struct CreateNodeInput"},
  });
}

TEST(NodeInputs, UpdateNodeAndParameterValueRefusals) {
  // The text ends in a comma, so whatever is appended has to supply another field and the closing
  // brace.
  const char* head = R"({"id":"node-1","title":"A","x":1,"y":2,)";
  auto with = [&](const char* rest) { return std::string(head) + rest; };
  // The table rows take `c_str()` of these strings, so the strings have to stay alive until
  // `check_cases` returns.
  const std::string missing_show = with(R"("paramValues":[{"paramDefId":"d","isEnabled":true}]})");
  const std::string number_value =
      with(R"("paramValues":[{"paramDefId":"d","value":3,"isEnabled":true,"showOnCard":false}]})");
  const std::string number_tag = with(R"("tags":["a",1]})");
  const std::string null_tags = with(R"("tags":null})");
  // `value` is nullable and may be absent, so leaving it out of `missing_show` is not what gets
  // reported. `{"x":1}` lacks `id`, `title` and `y`, and the first of them is named. Eight
  // elements are one too few for an update, whose first nine have to be present.
  check_cases({
      {update_node, missing_show.c_str(), "missing field `showOnCard`"},
      {update_node, number_value.c_str(), "invalid type: integer `3`, expected a string"},
      {update_node, number_tag.c_str(), "invalid type: integer `1`, expected a string"},
      {update_node, null_tags.c_str(), "invalid type: null, expected a sequence"},
      {update_node, R"({"title":"A","x":1,"y":2})", "missing field `id`"},
      {update_node, R"({"x":1})", "missing field `id`"},
      {update_node, R"({"id":"n","title":"A","y":2})", "missing field `x`"},
      {update_node, R"(["node-1","A",null,null,1,2,null,null])",
       "invalid length 8, expected struct UpdateNodeInput with 11 elements"},
      {update_node, R"(["node-1","A",null,null,1,2,null,null,null,[],[],1])",
       "invalid length 12, expected fewer elements in array"},
      {param_value, R"(["d",null,true])", "invalid length 3, expected struct NodeParamValueInput with 4 elements"},
      {param_value, R"({"paramDefId":"d","isEnabled":1,"showOnCard":true})",
       "invalid type: integer `1`, expected a boolean"},
      {param_value, R"({"paramDefId":"d","value":false,"isEnabled":true,"showOnCard":true})",
       "invalid type: boolean `false`, expected a string"},
      {param_value, R"({"value":"v","showOnCard":true})", "missing field `paramDefId`"},
      {param_value, R"({"paramDefId":"d","showOnCard":true})", "missing field `isEnabled`"},
  });
}

TEST(NodeInputs, PositionListRefusals) {
  // An object is not taken as a list of one. `["node-1",1]` runs out at position 2, where `y`
  // belongs, and so reports length 2. In the last two rows the first element is valid, and the
  // second alone makes the whole argument fail.
  check_cases({
      {positions, R"({"id":"node-1","x":1,"y":2})", "invalid type: map, expected a sequence"},
      {positions, "null", "invalid type: null, expected a sequence"},
      {positions, "[null]", "invalid type: null, expected struct NodePosition"},
      {positions, R"([["node-1",1]])", "invalid length 2, expected struct NodePosition with 3 elements"},
      {positions, R"([["node-1",1,2,3]])", "invalid length 4, expected fewer elements in array"},
      // The failing element is named by nothing but its error.
      {positions, R"([{"id":"a","x":1,"y":2},{"id":"node-1","x":1}])", "missing field `y`"},
      {positions, R"([{"id":"a","x":1,"y":2},{"id":7,"x":1,"y":2}])", "invalid type: integer `7`, expected a string"},
  });
}

TEST(NodeInputs, CreateNodeValues) {
  CreateNodeInput minimal = decoded<CreateNodeInput>(R"({"title":"","x":0,"y":0})");
  // The three required fields were given their default values, so comparing with an empty record
  // checks the defaults of all the others.
  EXPECT_EQ(minimal, CreateNodeInput{});
  EXPECT_EQ(minimal.kind, "standard");

  EXPECT_EQ(decoded<CreateNodeInput>(R"({"title":"A","x":1,"y":2,"kind":"note"})").kind, "note");
  // The default replaces an absent `kind`, not an empty one.
  EXPECT_EQ(decoded<CreateNodeInput>(R"({"title":"A","x":1,"y":2,"kind":""})").kind, "");
  // `dataSource` is kept as JSON with no fixed type: an object here, a string and a boolean
  // further down.
  EXPECT_EQ(decoded<CreateNodeInput>(R"({"title":"A","x":1,"y":2,"dataSource":{"a":[1,2]}})").data_source,
            json::Value(json::Object{{"a", json::Value(json::Array{1, 2})}}));
  // Null means no data source, which differs from the empty string in the next check.
  EXPECT_EQ(decoded<CreateNodeInput>(R"({"title":"A","x":1,"y":2,"dataSource":null})").data_source, std::nullopt);
  EXPECT_EQ(decoded<CreateNodeInput>(R"({"title":"A","x":1,"y":2,"dataSource":""})").data_source, json::Value(""));
  // `x` is an f64, so 10 and 10.0 are the same value, whereas the integer fields refuse a written
  // fraction even when it is zero.
  EXPECT_EQ(decoded<CreateNodeInput>(R"({"title":"A","x":10,"y":2})"),
            decoded<CreateNodeInput>(R"({"title":"A","x":10.0,"y":2})"));
  EXPECT_EQ(decoded<CreateNodeInput>(R"({"title":"A","x":1,"y":2,"confidence":3})").confidence, 3);
  EXPECT_EQ(decoded<CreateNodeInput>(R"({"title":"A","x":1,"y":2,"confidence":-1})").confidence, -1);
  // The lowest signed 64-bit value has to fit exactly, although its digits without the sign would
  // be one above the maximum.
  EXPECT_EQ(
      decoded<CreateNodeInput>(R"({"title":"A","x":1,"y":2,"impactMagnitude":-9223372036854775808})").impact_magnitude,
      INT64_MIN);

  // One record is expected from two texts. Its members differ from their defaults, so a field that
  // is dropped on the way shows up in the comparison.
  CreateNodeInput full;
  full.title = "A";
  full.description = "d";
  full.event_date = "2024-05-01";
  full.x = -3.5;
  full.y = 4;
  full.color = "#f00";
  full.confidence = 2;
  full.impact_magnitude = 5;
  full.param_values = {{"d1", std::nullopt, true, false}, {"d2", "", false, true}};
  full.external_id = "ext";
  // The order, the repeated `b` and the empty tag all have to survive, so a reader that sorted or
  // removed duplicates would fail.
  full.tags = {"b", "a", "b", ""};
  full.data_source = json::Value(true);
  full.kind = "note";
  // The keys come in reverse of the declared order, which shows that objects are matched by name.
  // The second parameter value is written as an array inside the object, and the unknown `other`
  // is skipped.
  EXPECT_EQ(
      decoded<CreateNodeInput>(R"({"kind":"note","dataSource":true,"tags":["b","a","b",""],"externalId":"ext",)"
                               R"("paramValues":[{"paramDefId":"d1","value":null,"isEnabled":true,"showOnCard":false},)"
                               R"(["d2","",false,true]],"impactMagnitude":5,"confidence":2,"color":"#f00",)"
                               R"("y":4,"x":-3.5,"eventDate":"2024-05-01","description":"d","title":"A","other":{}})"),
      full);
  // Nothing names the fields here, so each element has to stand at its declared position: the
  // color at 5, `tags` at 10 and `kind` at 12.
  EXPECT_EQ(decoded<CreateNodeInput>(
                R"(["A","d","2024-05-01",-3.5,4,"#f00",2,5,[["d1",null,true,false],["d2","",false,true]],)"
                R"("ext",["b","a","b",""],true,"note"])"),
            full);

  // Array form: the last five may be left off.
  CreateNodeInput short_form = decoded<CreateNodeInput>(R"(["A",null,null,1,2,null,null,null])");
  // The text ends at position 7, `impactMagnitude`, so these members get the same defaults as they
  // would for absent keys.
  EXPECT_EQ(short_form.kind, "standard");
  EXPECT_TRUE(short_form.param_values.empty());
  EXPECT_FALSE(short_form.external_id);
  EXPECT_FALSE(short_form.data_source);
}

TEST(NodeInputs, UpdateNodeAndPositionValues) {
  UpdateNodeInput minimal = decoded<UpdateNodeInput>(R"({"id":"node-1","title":"A","x":1,"y":2})");
  EXPECT_EQ(minimal, (UpdateNodeInput{"node-1", "A", {}, {}, 1.0, 2.0, {}, {}, {}, {}, {}}));
  // Keys of other records are skipped.
  EXPECT_EQ(
      decoded<UpdateNodeInput>(R"({"id":"node-1","title":"A","x":1,"y":2,"externalId":"x","kind":"note","Title":"B"})"),
      minimal);
  // An absent list and an empty one decode alike, so the record cannot tell them apart.
  EXPECT_EQ(decoded<UpdateNodeInput>(R"({"id":"node-1","title":"A","x":1,"y":2,"paramValues":[]})"), minimal);
  // Nine elements reach `impactMagnitude`; `paramValues` and `tags` after it may be left off.
  EXPECT_EQ(decoded<UpdateNodeInput>(R"(["node-1","A",null,null,1,2,null,null,null])"), minimal);
  // Giving tags in array form means writing `paramValues` too, here as `[]`, to hold position 9.
  EXPECT_EQ(decoded<UpdateNodeInput>(R"(["node-1","A",null,null,1,2,null,null,null,[],["t"]])").tags,
            std::vector<std::string>{"t"});

  EXPECT_EQ(decoded<NodeParamValueInput>(R"(["d",null,true,false])"),
            decoded<NodeParamValueInput>(R"({"paramDefId":"d","value":null,"isEnabled":true,"showOnCard":false})"));
  // `id` and `nodeId` are unknown keys to the input record and are skipped. The empty `value`
  // stays a string and does not become null.
  EXPECT_EQ(decoded<NodeParamValueInput>(
                R"({"id":"v","nodeId":"n","paramDefId":"d","value":"","isEnabled":false,"showOnCard":true})"),
            (NodeParamValueInput{"d", "", false, true}));

  // The value is built in memory, so no text is parsed before the read.
  EXPECT_TRUE(records::from_value<std::vector<NodePosition>>(json::Value(json::Array{}))->empty());
  // Order and repeated ids are kept: `node-1` appears twice with different places. The keys of the
  // third entry are matched by name, which gives x 4 and y 3.
  EXPECT_EQ(decoded<std::vector<NodePosition>>(
                R"([{"id":"node-1","x":1,"y":2,"z":5},["node-2",-1.5,0],{"y":3,"x":4,"id":"node-1"}])"),
            (std::vector<NodePosition>{{"node-1", 1, 2}, {"node-2", -1.5, 0}, {"node-1", 4, 3}}));
}

}  // namespace
}  // namespace tes
