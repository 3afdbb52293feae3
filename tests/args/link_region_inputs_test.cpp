/*
 * Checks how JSON arguments for adding links and media and for creating and updating regions are
 * decoded, in object and in array form. Refusals go through tables whose rows hold a decoder, a
 * JSON text and the exact message wanted, while accepted texts are decoded and compared with a
 * record. Values present in an object are checked before missing fields are looked for, so a row
 * about a wrong value may leave out required keys. Array elements are taken by position, so the
 * order of a record's fields matters there.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "arg_cases.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/inputs/region_inputs.hpp"

namespace tes {
namespace {

using test::check_cases;
using test::decoded;
using test::outcome;

// The address of one instantiation per record lets rows for different records share a table.
constexpr auto add_link = &outcome<AddLinkInput>;
constexpr auto add_media = &outcome<AddMediaInput>;
constexpr auto create_region = &outcome<CreateRegionInput>;
constexpr auto update_region = &outcome<UpdateRegionInput>;

TEST(LinkMediaInputs, Refusals) {
  // A short array is refused with the record's full element count, a long one with `fewer
  // elements`. The nullable `label` of a link still needs an element in array form: `["n","u"]`
  // runs out at position 2 and reports length 2. A default does not make null acceptable, so
  // `showOnCard` may be absent but not null.
  check_cases({
      {add_link, R"({"nodeId":"n"})", "missing field `url`"},
      {add_link, "{}", "missing field `nodeId`"},
      {add_link, R"({"NodeId":"n","url":"u"})", "missing field `nodeId`"},
      {add_link, R"({"nodeId":"n","url":"u","label":3})", "invalid type: integer `3`, expected a string"},
      {add_link, R"(["n","u"])", "invalid length 2, expected struct AddLinkInput with 3 elements"},
      {add_link, R"(["n","u",null,null])", "invalid length 4, expected fewer elements in array"},
      {add_link, R"(["n","u",null,5])", "invalid length 4, expected fewer elements in array"},
      {add_link, "true", "invalid type: boolean `true`, expected struct AddLinkInput"},
      {add_media, R"({"nodeId":"n","label":null,"src":"s","srcType":"file","mediaType":"image"})",
       "invalid type: null, expected a string"},
      {add_media, R"({"nodeId":"n","label":"l","src":"s","srcType":"file","mediaType":"image","showOnCard":null})",
       "invalid type: null, expected a boolean"},
      // `label` is looked at while walking; the missing `nodeId` only after it.
      {add_media, R"({"label":7,"src":"s","srcType":"file","mediaType":"image"})",
       "invalid type: integer `7`, expected a string"},
      {add_media, R"({"nodeId":"n","label":"l","src":"s","srcType":"file"})", "missing field `mediaType`"},
      {add_media, R"(["n","l","s","file"])", "invalid length 4, expected struct AddMediaInput with 6 elements"},
      {add_media, R"(["n","l","s","file","image","yes"])", "invalid type: string \"yes\", expected a boolean"},
      {add_media, R"(["n","l","s","file","image",true,1])", "invalid length 7, expected fewer elements in array"},
  });
}

TEST(LinkMediaInputs, LabelsAndTheShowOnCardDefault) {
  // The unknown key `id` is skipped, so its number causes no error.
  EXPECT_EQ(decoded<AddLinkInput>(R"({"nodeId":"n","url":"u","label":null,"id":5})"),
            (AddLinkInput{"n", "u", std::nullopt}));
  EXPECT_EQ(decoded<AddLinkInput>(R"({"nodeId":"n","url":"u"})").label, std::nullopt);
  // An empty label stays a present string and does not turn into nullopt.
  EXPECT_EQ(decoded<AddLinkInput>(R"(["n","u",""])").label, std::optional<std::string>(""));

  // Left without its closing brace so that each use can end the object or add `showOnCard` first.
  const char* media = R"({"nodeId":"n","label":"","src":"C:/a.png","srcType":"file","mediaType":"image")";
  EXPECT_EQ(decoded<AddMediaInput>(std::string(media) + "}"),
            (AddMediaInput{"n", "", "C:/a.png", "file", "image", true}));
  EXPECT_FALSE(decoded<AddMediaInput>(std::string(media) + R"(,"showOnCard":false})").show_on_card);
  // Five elements are enough because the sixth, `showOnCard`, falls back to true.
  EXPECT_TRUE(decoded<AddMediaInput>(R"(["n","l","s","url","video"])").show_on_card);
  EXPECT_FALSE(decoded<AddMediaInput>(R"(["n","l","s","url","video",false])").show_on_card);
}

TEST(RegionInputs, Refusals) {
  // With all four numbers missing, create names `x` and update names `width`, so the same row of
  // numbers in an array means different things to the two records. In `[1]` the wrong kind at
  // position 0 is met before the array is found too short.
  check_cases({
      {create_region, R"({"title":"T"})", "missing field `x`"},
      {create_region, R"({"title":"T","y":1,"height":1})", "missing field `x`"},
      {create_region, R"({"Title":"T","x":1,"y":1,"width":1,"height":1})", "missing field `title`"},
      // Size before position in the update record.
      {update_region, R"({"id":"r","title":"T"})", "missing field `width`"},
      {update_region, R"({"id":"r","title":"T","y":1,"height":1})", "missing field `width`"},
      {create_region, R"({"title":"T","x":null,"y":1,"width":1,"height":1})", "invalid type: null, expected f64"},
      {create_region, R"({"title":"T","x":1,"y":1,"width":true,"height":1})",
       "invalid type: boolean `true`, expected f64"},
      {create_region, R"({"title":"T","x":"1","y":1,"width":1,"height":1})",
       "invalid type: string \"1\", expected f64"},
      {create_region, R"(["T",1,2,3,4])", "invalid length 5, expected struct CreateRegionInput with 6 elements"},
      {update_region, R"(["r","T",1,2,3,4,null,null])", "invalid length 8, expected fewer elements in array"},
      {update_region, R"(["r","T",1,2,3,4])", "invalid length 6, expected struct UpdateRegionInput with 7 elements"},
      {update_region, "[1]", "invalid type: integer `1`, expected a string"},
      {update_region, "null", "invalid type: null, expected struct UpdateRegionInput"},
  });
}

// Floats in messages: shortest round-trip digits, plain from 0.00001 up to below 1e16.
TEST(RegionInputs, FloatTextsInsideMessages) {
  // Each object holds nothing but a wrongly typed `title`, which is refused before the missing `x`
  // is noticed, so the message shows how the number is written. `1e3` comes out as `1000.0`, and
  // the thirty-digit integer, too large for 64 bits, is reported as a rounded float.
  check_cases({
      {create_region, R"({"title":1e16})", "invalid type: floating point `1e16`, expected a string"},
      {create_region, R"({"title":9999999999999998.0})",
       "invalid type: floating point `9999999999999998.0`, expected a string"},
      {create_region, R"({"title":1e-6})", "invalid type: floating point `1e-6`, expected a string"},
      {create_region, R"({"title":0.00001})", "invalid type: floating point `0.00001`, expected a string"},
      {create_region, R"({"title":1.5e-7})", "invalid type: floating point `1.5e-7`, expected a string"},
      {create_region, R"({"title":-2.50})", "invalid type: floating point `-2.5`, expected a string"},
      {create_region, R"({"title":3.0})", "invalid type: floating point `3.0`, expected a string"},
      {create_region, R"({"title":1e3})", "invalid type: floating point `1000.0`, expected a string"},
      {create_region, R"({"title":123456789012345678901234567890})",
       "invalid type: floating point `1.2345678901234568e29`, expected a string"},
  });
}

TEST(RegionInputs, ValuesAreReadUnchanged) {
  // Whole numbers are accepted for the f64 fields, and zero or negative sizes pass without a range
  // check. `zOrder` is not a key of this record, so its string is ignored.
  EXPECT_EQ(
      decoded<CreateRegionInput>(R"({"title":"T","x":10,"y":-2.5,"width":0,"height":-5,"color":null,"zOrder":"x"})"),
      (CreateRegionInput{"T", 10.0, -2.5, 0.0, -5.0, std::nullopt}));
  EXPECT_EQ(decoded<CreateRegionInput>(R"(["",1,2,3,4,""])").color, std::optional<std::string>(""));
  // The elements follow the update record's own order, so 300 lands in the width and not in `x`.
  EXPECT_EQ(decoded<UpdateRegionInput>(R"(["r","T",300,200,10,20,null])"),
            (UpdateRegionInput{"r", "T", 300, 200, 10, 20, std::nullopt}));
}

}  // namespace
}  // namespace tes
