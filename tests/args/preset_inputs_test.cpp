/*
 * Checks how the arguments for presets, parameter definitions and their options are decoded, with
 * separate records for nodes and edges. The refusal tables follow the reader's own order: values
 * that are present are checked in key order first, and after that required fields are looked for
 * in declaration order. Array texts are held to a stricter rule, where even a nullable field needs
 * its element. The closing test checks that accepted texts reach the records without being
 * normalised.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "arg_cases.hpp"
#include "json/value.hpp"
#include "records/field_table.hpp"
#include "records/inputs/preset_inputs.hpp"

namespace tes {
namespace {

using test::check_cases;
using test::decoded;
using test::outcome;

// The decoder of a row decides the struct name in the message, so node and edge records with the
// same fields still need rows of their own.
constexpr auto create_preset = &outcome<CreatePresetInput>;
constexpr auto rename_preset = &outcome<RenamePresetInput>;
constexpr auto duplicate_preset = &outcome<DuplicatePresetInput>;
constexpr auto create_node_def = &outcome<CreateNodeParamDefInput>;
constexpr auto create_edge_def = &outcome<CreateEdgeParamDefInput>;
constexpr auto update_node_def = &outcome<UpdateNodeParamDefInput>;
constexpr auto update_edge_def = &outcome<UpdateEdgeParamDefInput>;
constexpr auto create_node_option = &outcome<CreateNodeParamOptionInput>;
constexpr auto create_edge_option = &outcome<CreateEdgeParamOptionInput>;
constexpr auto update_node_option = &outcome<UpdateNodeParamOptionInput>;
constexpr auto update_edge_option = &outcome<UpdateEdgeParamOptionInput>;

TEST(PresetInputs, MissingFieldsAreNamedInDeclarationOrder) {
  // An object with several gaps reports the first one: `{"showOnCardDefault":true}` lacks four
  // required fields and names `presetId`. `defaultValue` is nullable, so rows can leave it out
  // without it being reported. A drive flag has no default, and one missing flag is enough to
  // refuse a new definition. For the duplicate record `name` is an unknown key, so it does not
  // stand in for `newName`.
  check_cases({
      {create_preset, "{}", "missing field `name`"},
      {rename_preset, R"({"name":"n"})", "missing field `id`"},
      {rename_preset, R"({"id":"p"})", "missing field `name`"},
      {duplicate_preset, R"({"name":"n"})", "missing field `id`"},
      {duplicate_preset, R"({"id":"p","name":"n"})", "missing field `newName`"},
      {create_node_def, R"({"showOnCardDefault":true})", "missing field `presetId`"},
      {create_node_def,
       R"({"presetId":"p","displayName":"d","paramType":"text","defaultValue":null,"showOnCardDefault":true})",
       "missing field `drivesColor`"},
      {create_node_def, R"({"presetId":"p","displayName":"d","paramType":"text","drivesColor":false})",
       "missing field `showOnCardDefault`"},
      {create_edge_def,
       R"({"presetId":"p","displayName":"d","paramType":"text","drivesArrow":true,"drivesColor":true,"drivesWidth":true})",
       "missing field `drivesStyle`"},
      {create_edge_def,
       R"({"presetId":"p","displayName":"d","paramType":"text","drivesArrow":true,"drivesStyle":true,"drivesColor":true})",
       "missing field `drivesWidth`"},
      {update_node_def, R"({"id":"d","displayName":"d","paramType":"text"})", "missing field `showOnCardDefault`"},
      {update_edge_def, R"({"id":"d","displayName":"d"})", "missing field `paramType`"},
      // A key in another case is another key.
      {update_edge_def, R"({"Id":"d","displayName":"d","paramType":"text"})", "missing field `id`"},
      {create_node_option, R"({"label":"L"})", "missing field `paramDefId`"},
      {create_edge_option, R"({"paramDefId":"d"})", "missing field `label`"},
      {update_node_option, R"({"label":"L"})", "missing field `id`"},
      {update_edge_option, R"({"id":"o","color":"#fff"})", "missing field `label`"},
  });
}

TEST(PresetInputs, WrongKindsAreFoundInKeyOrderBeforeMissingFields) {
  // Flags are not converted: 1, the string `true` and null are all refused where a boolean is
  // expected. A bare value is not taken as a record with one field either, so `"Mine"` is refused
  // although `["Mine"]` is accepted.
  check_cases({
      // `displayName` sorts before `presetId`; the missing `paramType` is looked for last.
      {create_node_def, R"({"presetId":1,"displayName":2})", "invalid type: integer `2`, expected a string"},
      {create_node_def,
       R"({"presetId":"p","displayName":"d","paramType":"t","drivesColor":1,"showOnCardDefault":true})",
       "invalid type: integer `1`, expected a boolean"},
      {create_node_def,
       R"({"presetId":"p","displayName":"d","paramType":"t","drivesColor":"true","showOnCardDefault":true})",
       "invalid type: string \"true\", expected a boolean"},
      {update_node_def, R"({"id":"d","displayName":"d","paramType":"t","showOnCardDefault":null})",
       "invalid type: null, expected a boolean"},
      {create_preset, R"({"name":null})", "invalid type: null, expected a string"},
      {create_node_option, R"({"paramDefId":"d","label":"L","color":5})",
       "invalid type: integer `5`, expected a string"},
      {update_edge_def, R"({"id":"d","displayName":"d","paramType":"t","defaultValue":false})",
       "invalid type: boolean `false`, expected a string"},
      {rename_preset, "null", "invalid type: null, expected struct RenamePresetInput"},
      {create_preset, R"("Mine")", "invalid type: string \"Mine\", expected struct CreatePresetInput"},
      {create_edge_option, "7", "invalid type: integer `7`, expected struct CreateEdgeParamOptionInput"},
  });
}

TEST(PresetInputs, ArrayFormsTakeEveryElement) {
  // The length reported is where the text ran out, and the expected count is the full size of the
  // record, with `element` in the singular for one. A wrong kind on the way comes first: in
  // `["p","d","text",true,false]` the reader meets `true` at position 3, where `defaultValue`
  // belongs, and stops before it can find the sixth element missing. An option without a color has
  // to write null at position 2.
  check_cases({
      {create_preset, R"(["Mine"])", "ok"},
      {create_preset, "[]", "invalid length 0, expected struct CreatePresetInput with 1 element"},
      {create_preset, R"(["a","b"])", "invalid length 2, expected fewer elements in array"},
      {rename_preset, R"(["p"])", "invalid length 1, expected struct RenamePresetInput with 2 elements"},
      {duplicate_preset, R"(["p"])", "invalid length 1, expected struct DuplicatePresetInput with 2 elements"},
      {create_node_def, R"(["p","d","text",null,true,false])", "ok"},
      // The left-off null of position 3 makes `true` stand in its place.
      {create_node_def, R"(["p","d","text",true,false])", "invalid type: boolean `true`, expected a string"},
      {create_node_def, R"(["p","d","text",null,true])",
       "invalid length 5, expected struct CreateNodeParamDefInput with 6 elements"},
      {create_edge_def, R"(["p","d","text",null,true,false,true])",
       "invalid length 7, expected struct CreateEdgeParamDefInput with 8 elements"},
      {create_edge_def, R"(["p","d","text",null,true,false,true,false,1])",
       "invalid length 9, expected fewer elements in array"},
      {update_node_def, R"(["d","D","text",null])",
       "invalid length 4, expected struct UpdateNodeParamDefInput with 5 elements"},
      {update_edge_def, R"(["d","D","text"])",
       "invalid length 3, expected struct UpdateEdgeParamDefInput with 4 elements"},
      {create_node_option, R"(["d","L"])",
       "invalid length 2, expected struct CreateNodeParamOptionInput with 3 elements"},
      {create_edge_option, R"(["d","L"])",
       "invalid length 2, expected struct CreateEdgeParamOptionInput with 3 elements"},
      {update_node_option, R"(["o","L"])",
       "invalid length 2, expected struct UpdateNodeParamOptionInput with 3 elements"},
      {update_edge_option, R"(["o","L",null,null])", "invalid length 4, expected fewer elements in array"},
  });
}

TEST(PresetInputs, ValuesAreReadUnchanged) {
  // An empty name is accepted, as decoding checks the kind of the value and not its content.
  EXPECT_EQ(decoded<CreatePresetInput>(R"({"name":""})").name, "");
  EXPECT_EQ(decoded<CreatePresetInput>(R"(["Mine"])").name, "Mine");
  // `name` is no key of this record, so `x` is dropped and `newName` supplies the second member.
  EXPECT_EQ(decoded<DuplicatePresetInput>(R"({"id":"p","newName":"Copy","name":"x"})"),
            (DuplicatePresetInput{"p", "Copy"}));

  // The object is left open so that each check can close it with or without `defaultValue`. `odd`
  // passes as a parameter type because the field is read as a plain string, with no list of
  // permitted types at this stage.
  const char* def =
      R"({"presetId":"p","displayName":"Weight","paramType":"odd","drivesColor":true,"showOnCardDefault":false)";
  // Absent and null both give nullopt, while the empty string further down is a real default
  // value.
  EXPECT_EQ(decoded<CreateNodeParamDefInput>(std::string(def) + "}").default_value, std::nullopt);
  EXPECT_EQ(decoded<CreateNodeParamDefInput>(std::string(def) + R"(,"defaultValue":null})").default_value,
            std::nullopt);
  EXPECT_EQ(decoded<CreateNodeParamDefInput>(std::string(def) + R"(,"defaultValue":""})"),
            (CreateNodeParamDefInput{"p", "Weight", "odd", "", true, false}));

  // The four flags alternate, so a reader that shifted them by one position or swapped two
  // neighbours would produce a different record.
  EXPECT_EQ(decoded<CreateEdgeParamDefInput>(R"(["p","d","t","1",true,false,true,false])"),
            (CreateEdgeParamDefInput{"p", "d", "t", "1", true, false, true, false}));
  // Drive keys are not part of the update records.
  EXPECT_EQ(decoded<UpdateNodeParamDefInput>(
                R"({"id":"d","displayName":"D","paramType":"t","showOnCardDefault":true,"drivesColor":"x"})"),
            (UpdateNodeParamDefInput{"d", "D", "t", std::nullopt, true}));
  // The number and the null under the drive keys cause no error, since values under unknown keys
  // are not checked.
  EXPECT_EQ(decoded<UpdateEdgeParamDefInput>(
                R"({"id":"d","displayName":"D","paramType":"t","drivesArrow":1,"drivesWidth":null})"),
            (UpdateEdgeParamDefInput{"d", "D", "t", std::nullopt}));

  // One object serves the node and the edge option.
  const char* option = R"({"paramDefId":"d","label":"High","color":null})";
  // Both records take the same keys, so the text alone does not say which kind of option it
  // describes; the decoder that is called decides.
  EXPECT_EQ(decoded<CreateNodeParamOptionInput>(option), (CreateNodeParamOptionInput{"d", "High", {}}));
  EXPECT_EQ(decoded<CreateEdgeParamOptionInput>(option), (CreateEdgeParamOptionInput{"d", "High", {}}));
  // An empty color is kept as a string, apart from null, which gives no color.
  EXPECT_EQ(decoded<UpdateEdgeParamOptionInput>(R"(["o","Low",""])"), (UpdateEdgeParamOptionInput{"o", "Low", ""}));
  // The named readers are the same reads.
  EXPECT_EQ(records::from_value<UpdateNodeParamOptionInput>(json::Value("o")).error(),
            "invalid type: string \"o\", expected struct UpdateNodeParamOptionInput");
}

}  // namespace
}  // namespace tes
