/*
 * Checks how the request bodies for links, media, regions, tabs, settings and search are read,
 * with one test for accepted bodies and one for refusals in each of two groups. Accepted bodies go
 * through read_ok and are compared as whole records or by single fields; refused ones go through
 * outcome_of and are compared as text with status, path and column. Together they fix which keys
 * may be absent, which may be null, and how the array form differs from the object form.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "body_cases.hpp"
#include "http_readers/link_media_bodies.hpp"
#include "http_readers/region_tab_bodies.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/inputs/region_inputs.hpp"

namespace {

using namespace tes;
using namespace tes::http_readers;
using namespace tes::http_readers::testing;

TEST(LinkMediaBodies, Read) {
  EXPECT_EQ(read_ok<CreateLinkBody>(R"({"url":"https://a"})"), (CreateLinkBody{"https://a", std::nullopt}));
  // Key order does not matter, and an empty url is read as it is: the reader checks the type, not
  // the content.
  EXPECT_EQ(read_ok<CreateLinkBody>(R"({"label":null,"url":""})"), (CreateLinkBody{"", std::nullopt}));
  EXPECT_EQ(read_ok<CreateLinkBody>(R"(["u", "L"])"), (CreateLinkBody{"u", "L"}));
  // On a refusal read_ok also returns a default record, which would equal this one; it is the
  // expectation inside read_ok that makes such a failure show. For a patch, an absent key and a
  // null give the same result.
  EXPECT_EQ(read_ok<PatchLinkBody>("{}"), PatchLinkBody{});
  EXPECT_EQ(read_ok<PatchLinkBody>(R"({"label":null})"), PatchLinkBody{});
  EXPECT_EQ(read_ok<PatchLinkBody>(R"({"url":"x","Label":5})"), (PatchLinkBody{"x", std::nullopt}));

  // AddMediaInput declares no sortOrder, so the 9 is skipped, and the absent showOnCard becomes
  // true.
  AddMediaInput media = read_ok<AddMediaInput>(
      R"({"nodeId":"n","label":"","src":"s","srcType":"url","mediaType":"image","sortOrder":9})");
  EXPECT_EQ(media, (AddMediaInput{"n", "", "s", "url", "image", true}));
  EXPECT_EQ(read_ok<AddMediaInput>(R"(["n","l","s","url","image"])").show_on_card, true);
  EXPECT_EQ(read_ok<AddMediaInput>(R"(["n","l","s","url","image",false])").show_on_card, false);

  // Here sortOrder is declared and mediaType is not. An absent or null showOnCard stays without a
  // value instead of becoming true as it does when media is added, so a patch does not switch it
  // on by accident.
  EXPECT_EQ(read_ok<PatchMediaBody>(R"({"sortOrder":2,"mediaType":"x","showOnCard":null})"),
            (PatchMediaBody{std::nullopt, std::nullopt, 2, std::nullopt, std::nullopt}));
  EXPECT_EQ(read_ok<PatchMediaBody>("{}").show_on_card, std::nullopt);
  EXPECT_EQ(read_ok<PatchMediaBody>(R"([null, true, -3, "s", "file"])"),
            (PatchMediaBody{std::nullopt, true, -3, "s", "file"}));
}

TEST(LinkMediaBodies, Rejections) {
  EXPECT_EQ(outcome_of<CreateLinkBody>(R"({"label":"L"})"), unfit("missing field `url` at line 1 column 13"));
  EXPECT_EQ(outcome_of<PatchLinkBody>(R"({"url":"a","url":"b"})"), unfit("duplicate field `url` at line 1 column 16"));
  // The object form of a patch may be empty, but the array form must send both elements, with null
  // for the one left unset.
  EXPECT_EQ(outcome_of<PatchLinkBody>(R"(["a"])"),
            unfit("invalid length 1, expected struct PatchLinkBody with 2 elements at line 1 column 5"));
  // The keys nodeId, label and src are absent, and just one of them, nodeId, is named.
  EXPECT_EQ(outcome_of<AddMediaInput>(R"({"srcType":"url","mediaType":"image"})"),
            unfit("missing field `nodeId` at line 1 column 37"));
  // The fifth element is required and the sixth is not: four elements fail here, while five are
  // accepted in the test above.
  EXPECT_EQ(outcome_of<AddMediaInput>(R"(["n","l","s","url"])"),
            unfit("invalid length 4, expected struct AddMediaInput with 6 elements at line 1 column 19"));
  EXPECT_EQ(outcome_of<PatchMediaBody>(R"({"sortOrder":2.5})"),
            unfit("sortOrder: invalid type: floating point `2.5`, expected i64 at line 1 column 16"));
  EXPECT_EQ(outcome_of<PatchMediaBody>(R"({"sortOrder":"2"})"),
            unfit("sortOrder: invalid type: string \"2\", expected i64 at line 1 column 16"));
  // This is 2^63, one more than a signed 64-bit integer holds. It is a well-formed integer, so the
  // answer is an invalid value with status 422, not a syntax error.
  EXPECT_EQ(outcome_of<PatchMediaBody>(R"({"sortOrder":9223372036854775808})"),
            unfit("sortOrder: invalid value: integer `9223372036854775808`, expected i64 at line 1 "
                  "column 32"));
  // Numbers and strings are not converted to booleans: neither 1 nor "true" is taken for true.
  EXPECT_EQ(outcome_of<PatchMediaBody>(R"({"showOnCard":1})"),
            unfit("showOnCard: invalid type: integer `1`, expected a boolean at line 1 column 15"));
  EXPECT_EQ(outcome_of<AddMediaInput>(R"({"showOnCard":"true"})"),
            unfit("showOnCard: invalid type: string \"true\", expected a boolean at line 1 column 20"));
  EXPECT_EQ(outcome_of<PatchMediaBody>(R"([null,null,null,null])"),
            unfit("invalid length 4, expected struct PatchMediaBody with 5 elements at line 1 column 21"));
}

TEST(RegionTabBodies, Read) {
  EXPECT_EQ(read_ok<CreateRegionInput>(R"(["Area", 0, 0, 200, 120, null])"),
            (CreateRegionInput{"Area", 0, 0, 200, 120, std::nullopt}));
  // Four different numbers sent in reverse order, so that a mix-up between position and size
  // fields would show.
  EXPECT_EQ(read_ok<CreateRegionInput>(R"({"height":1,"width":2,"y":3,"x":4,"title":"T","color":"#fff"})"),
            (CreateRegionInput{"T", 4, 3, 2, 1, "#fff"}));
  EXPECT_EQ(read_ok<PatchRegionBody>("{}"), PatchRegionBody{});
  EXPECT_EQ(read_ok<PatchRegionBody>(R"({"color": null})"), PatchRegionBody{});
  PatchRegionBody patch = read_ok<PatchRegionBody>(R"({"zOrder":-2,"isLocked":true,"x":1})");
  EXPECT_EQ(patch.z_order, -2);
  EXPECT_EQ(patch.is_locked, true);
  EXPECT_EQ(patch.x, 1.0);
  EXPECT_EQ(patch.is_minimized, std::nullopt);
  // The array form of this patch needs nine elements, and zOrder is the last; the same body
  // without the 7 is refused below.
  EXPECT_EQ(read_ok<PatchRegionBody>(R"(["t",1,2,3,4,null,false,true,7])").z_order, 7);

  EXPECT_EQ(read_ok<CreateTabBody>("{}"), CreateTabBody{});
  EXPECT_EQ(read_ok<CreateTabBody>(R"({"name": null, "presetId": null})"), CreateTabBody{});
  // An empty name is a value of its own and is not folded into the absent one.
  EXPECT_EQ(read_ok<CreateTabBody>(R"({"name": ""})"), (CreateTabBody{"", std::nullopt}));

  EXPECT_EQ(read_ok<SetAppSettingBody>(R"({"value":"x","key":"graph_notes"})"),
            (SetAppSettingBody{"graph_notes", "x"}));
  EXPECT_EQ(read_ok<SemanticQuery>(R"({"query":"x"})"), (SemanticQuery{"x", std::nullopt}));
  // Zero must come back as a given limit, not as a missing one.
  EXPECT_EQ(read_ok<SemanticQuery>(R"({"query":"x","limit":0})").limit, records::Usize{0});
  // The largest unsigned 64-bit value, 2^64 - 1, must pass without rounding or overflow.
  EXPECT_EQ(read_ok<SemanticQuery>(R"({"query":"x","limit":18446744073709551615})").limit, records::Usize{UINT64_MAX});
  EXPECT_EQ(read_ok<SemanticQuery>(R"(["x"])"), (SemanticQuery{"x", std::nullopt}));
  EXPECT_EQ(read_ok<SemanticQuery>(R"(["x", 5])").limit, records::Usize{5});
}

TEST(RegionTabBodies, Rejections) {
  struct Case {
    // Each outcome_of instance has the same signature, so a plain function pointer lets one table
    // hold rows for different body types.
    std::string (*run)(std::string_view);
    const char* body;
    std::string want;
  };
  // A mismatched object is reported before its brace is consumed, at column 19 for the value row,
  // whereas a mismatched scalar is reported at its last byte. A second name counts as a duplicate
  // even when it is null, and a limit of 2.0 is refused as a floating point number.
  const Case cases[] = {
      {outcome_of<CreateRegionInput>, "{}", unfit("missing field `title` at line 1 column 2")},
      {outcome_of<CreateRegionInput>, R"({"title":"A","x":1,"y":2,"width":3,"height":"120"})",
       unfit("height: invalid type: string \"120\", expected f64 at line 1 column 49")},
      {outcome_of<CreateRegionInput>, R"(["Area", 0, 0, 200, 120])",
       unfit("invalid length 5, expected struct CreateRegionInput with 6 elements at line 1 column 24")},
      {outcome_of<SetAppSettingBody>, R"({"key":"snap_to_grid"})", unfit("missing field `value` at line 1 column 22")},
      {outcome_of<SetAppSettingBody>, R"({"key":"snap_to_grid","value":true})",
       unfit("value: invalid type: boolean `true`, expected a string at line 1 column 34")},
      {outcome_of<SetAppSettingBody>, R"({"key":"k","value":{"a":1}})",
       unfit("value: invalid type: map, expected a string at line 1 column 19")},
      {outcome_of<SetAppSettingBody>, "[]",
       unfit("invalid length 0, expected struct SetAppSettingBody with 2 elements at line 1 column 2")},
      {outcome_of<PatchRegionBody>, R"({"zOrder":1.5})",
       unfit("zOrder: invalid type: floating point `1.5`, expected i64 at line 1 column 13")},
      {outcome_of<PatchRegionBody>, R"({"isLocked": "true"})",
       unfit("isLocked: invalid type: string \"true\", expected a boolean at line 1 column 19")},
      {outcome_of<PatchRegionBody>, R"(["t",1,2,3,4,null,false,true])",
       unfit("invalid length 8, expected struct PatchRegionBody with 9 elements at line 1 column 29")},
      {outcome_of<SemanticQuery>, R"({"query":"x","limit":-5})",
       unfit("limit: invalid value: integer `-5`, expected usize at line 1 column 23")},
      {outcome_of<SemanticQuery>, R"({"query":"x","limit":2.0})",
       unfit("limit: invalid type: floating point `2.0`, expected usize at line 1 column 24")},
      {outcome_of<SemanticQuery>, R"({"limit":3})", unfit("missing field `query` at line 1 column 11")},
      {outcome_of<CreateTabBody>, R"({"name":"a","name":null})", unfit("duplicate field `name` at line 1 column 18")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(c.body), c.want) << c.body;
}

}  // namespace
