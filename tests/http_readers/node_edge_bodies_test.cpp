// Node and edge bodies: create, batch, patch and positions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "body_cases.hpp"
#include "records/field_table.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "records/inputs/node_inputs.hpp"

namespace {

using namespace tes;
using namespace tes::http_readers;
using namespace tes::http_readers::testing;

// Pairs a request body with the exact text outcome_of must give for it. The whole text is
// compared, so a changed message, path or column fails the row.
struct Case {
  std::string body;
  std::string want;
};

// Reads one record object, then the same record in array form, then empty batches. The first body
// names only title, x and y, so the other checks show what an omitted field becomes: a default
// text, an empty list or no value.
TEST(NodeBodies, CreateDefaultsAndKinds) {
  CreateNodeInput n = read_ok<CreateNodeInput>(R"({"title":"T","x":10,"y":-2.5})");
  EXPECT_EQ(n.x, 10.0);
  EXPECT_EQ(n.kind, "standard");
  EXPECT_TRUE(n.tags.empty());
  EXPECT_TRUE(n.param_values.empty());
  EXPECT_EQ(n.description, std::nullopt);
  EXPECT_EQ(n.confidence, std::nullopt);
  EXPECT_EQ(n.data_source, std::nullopt);

  // The first paramValues entry is an object and the second an array, so both forms can stand in
  // one list. "Title" differs from "title" in case alone, which makes it an undeclared key: its
  // two appearances are no duplicate, and its nested value is no type error.
  n = read_ok<CreateNodeInput>(
      R"({"title":"T","x":0,"y":0,"confidence":3,"impactMagnitude":null,"kind":"note",)"
      R"("paramValues":[{"paramDefId":"p","isEnabled":true,"showOnCard":false},["q",null,false,true]],)"
      R"("Title":"x","Title":[[[]]]})");
  EXPECT_EQ(n.confidence, 3);
  EXPECT_EQ(n.impact_magnitude, std::nullopt);
  EXPECT_EQ(n.kind, "note");
  EXPECT_EQ(n.param_values,
            (std::vector<NodeParamValueInput>{{"p", std::nullopt, true, false}, {"q", std::nullopt, false, true}}));

  // dataSource takes any JSON kind and must come back as the same text. The sources hold no blanks
  // outside strings, so writing the value out again can reproduce them byte for byte.
  for (const char* source : {R"({"a":[1,null]})", "[null]", R"("s")", "1.5", "false"}) {
    n = read_ok<CreateNodeInput>(R"({"title":"T","x":0,"y":0,"dataSource":)" + std::string(source) + "}");
    ASSERT_TRUE(n.data_source) << source;
    EXPECT_EQ(records::to_text(*n.data_source), source);
  }
  // A null here means no value at all, not a stored JSON null, unlike the null inside "[null]"
  // above.
  EXPECT_EQ(read_ok<CreateNodeInput>(R"({"title":"T","x":0,"y":0,"dataSource":null})").data_source, std::nullopt);

  // Array form: eight elements are enough.
  n = read_ok<CreateNodeInput>(R"(["T",null,null,10,20,null,null,null])");
  // Array elements are matched by position, y being the fifth. The list ends before the record's
  // 13 elements, and the fields checked below still come out as their default or as no value.
  EXPECT_EQ(n.y, 20.0);
  EXPECT_EQ(n.kind, "standard");
  EXPECT_EQ(n.external_id, std::nullopt);

  // An empty batch is a valid read with no records, also with blanks around and inside the
  // brackets.
  EXPECT_TRUE(read_ok<std::vector<CreateNodeInput>>("[]").empty());
  EXPECT_TRUE(read_ok<std::vector<PositionUpdate>>(" [ ] ").empty());
}

TEST(NodeBodies, CreateRejections) {
  // Columns count bytes up to the point where reading stopped. For "x":"10" that is 21, the
  // closing quote of the value. A repeated key is refused right behind the key, before its value
  // (20), and a missing field only at the closing brace (13). A wrong kind that opens with a
  // bracket or brace is reported before that byte, hence column 0 in the last row.
  const Case cases[] = {
      {R"({"title":"T","x":"10","y":0})", unfit("x: invalid type: string \"10\", expected f64 at line 1 column 21")},
      {R"({"title":"T","x":0,"y":0,"confidence":0.5})",
       unfit("confidence: invalid type: floating point `0.5`, expected i64 at line 1 column 41")},
      {R"({"title":"T","x":0,"y":0,"confidence":3.0})",
       unfit("confidence: invalid type: floating point `3.0`, expected i64 at line 1 column 41")},
      {R"({"title":"T","x":0,"y":0,"kind":null})",
       unfit("kind: invalid type: null, expected a string at line 1 column 36")},
      {R"({"title":"T","x":0,"y":0,"tags":["a",2]})",
       unfit("tags[1]: invalid type: integer `2`, expected a string at line 1 column 38")},
      {R"({"title":"T","title":"U"})", unfit("duplicate field `title` at line 1 column 20")},
      {R"({"x":1,"y":2})", unfit("missing field `title` at line 1 column 13")},
      {R"({"title":"T","x":0,"y":0,"paramValues":[{"paramDefId":"p","isEnabled":true}]})",
       unfit("paramValues[0]: missing field `showOnCard` at line 1 column 75")},
      {R"({"title":"T","x":0,"y":0,"paramValues":[{"paramDefId":"p","value":3}]})",
       unfit("paramValues[0].value: invalid type: integer `3`, expected a string at line 1 column 67")},
      {R"(["T",null,null,10,20,null,null])",
       unfit("invalid length 7, expected struct CreateNodeInput with 13 elements at line 1 column 31")},
      {R"([{"title":"A","x":0,"y":0},{"title":"B","x":0}])", unfit("[1]: missing field `y` at line 1 column 46")},
      {R"({"title":"A","x":0,"y":0})", unfit("invalid type: map, expected a sequence at line 1 column 0")},
  };
  for (const auto& c : cases) {
    // Chooses the reader from the row itself. A body starting with "[{" is a batch, while one
    // starting with a plain element is a single record in array form. The last row hands a lone
    // object to the batch reader, which only its wanted text reveals.
    std::string got = c.body.starts_with("[{") || c.want.find("sequence") != std::string::npos
                          ? outcome_of<std::vector<CreateNodeInput>>(c.body)
                          : outcome_of<CreateNodeInput>(c.body);
    EXPECT_EQ(got, c.want) << c.body;
  }
}

// A patch must tell "leave alone" from "set", so an omitted key and a null both give no value, and
// kind gets no "standard" as it does on create.
TEST(NodeBodies, PatchHasNoDefaults) {
  EXPECT_EQ(read_ok<PatchNodeBody>("{}"), PatchNodeBody{});
  EXPECT_EQ(read_ok<PatchNodeBody>(R"({"eventDate":null})"), PatchNodeBody{});
  EXPECT_EQ(read_ok<PatchNodeBody>(R"({"paramValues":null,"tags":null,"dataSource":null,"kind":null})"),
            PatchNodeBody{});
  PatchNodeBody p = read_ok<PatchNodeBody>(
      R"({"width":200,"height":80.5,"isPinned":false,"zOrder":-1,"tags":[],"paramValues":[["p","v",true,true]]})");
  EXPECT_EQ(p.width, 200.0);
  EXPECT_EQ(p.height, 80.5);
  EXPECT_EQ(p.is_pinned, false);
  EXPECT_EQ(p.z_order, -1);
  // An optional equals a plain value only when it holds one. This check therefore separates an
  // empty list that was sent from a list that was not.
  EXPECT_EQ(p.tags, std::vector<std::string>{});
  EXPECT_EQ(p.param_values, (std::vector<NodeParamValueInput>{{"p", "v", true, true}}));
  EXPECT_EQ(p.kind, std::nullopt);
  EXPECT_EQ(p.render_markdown, std::nullopt);

  // Builds 19 nulls without the closing bracket, so that it can be closed too early or completed.
  // The text is 5 bytes for "[null", 18 times 5 for the rest and 1 for the bracket, which gives
  // column 96.
  std::string nulls = "[null";
  for (int i = 1; i < 19; ++i) nulls += ",null";
  EXPECT_EQ(outcome_of<PatchNodeBody>(nulls + "]"),
            unfit("invalid length 19, expected struct PatchNodeBody with 20 elements at line 1 column 96"));
  // The twentieth element is zOrder. The array form of a patch needs its full length even though
  // nulls are accepted, whereas create may stop early.
  EXPECT_EQ(read_ok<PatchNodeBody>(nulls + ",7]").z_order, 7);
  EXPECT_EQ(outcome_of<PatchNodeBody>(R"({"zOrder":1.0})"),
            unfit("zOrder: invalid type: floating point `1.0`, expected i64 at line 1 column 13"));
  EXPECT_EQ(outcome_of<PatchNodeBody>(R"({"isPinned":"true"})"),
            unfit("isPinned: invalid type: string \"true\", expected a boolean at line 1 column 18"));
}

TEST(NodeBodies, Positions) {
  // Failures inside a batch start with the index of the element. A null element is refused as
  // well: it does not count as an empty record.
  EXPECT_EQ(outcome_of<std::vector<PositionUpdate>>(R"([{"id":"a","x":1}])"),
            unfit("[0]: missing field `y` at line 1 column 17"));
  EXPECT_EQ(outcome_of<std::vector<PositionUpdate>>("[{}]"), unfit("[0]: missing field `id` at line 1 column 3"));
  EXPECT_EQ(outcome_of<std::vector<PositionUpdate>>(R"([null])"),
            unfit("[0]: invalid type: null, expected struct PositionUpdate at line 1 column 5"));
}

// Covers the object form, the array form and the refusals of a new edge. Four of seven array
// elements suffice and three do not.
TEST(EdgeBodies, Create) {
  CreateEdgeInput e = read_ok<CreateEdgeInput>(R"({"sourceId":"a","targetId":"b","label":"x"})");
  EXPECT_EQ(e, (CreateEdgeInput{"a", "b", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt}));
  e = read_ok<CreateEdgeInput>(R"({"sourceId":"a","targetId":"b","paramValues":[["p",null,true]]})");
  // An edge's parameter entry has three elements, one flag fewer than a node's.
  EXPECT_EQ(e.param_values, (std::vector<EdgeParamValueInput>{{"p", std::nullopt, true}}));
  e = read_ok<CreateEdgeInput>(R"(["a","b",null,"left"])");
  EXPECT_EQ(e.target_handle, "left");
  EXPECT_TRUE(e.param_values.empty());
  EXPECT_TRUE(read_ok<std::vector<CreateEdgeInput>>("[]").empty());

  // On create paramValues is a plain list, so leaving it out gives an empty one but null is
  // refused; the patch below accepts null. Paths name the list element first and then the field or
  // the fault within it.
  const Case cases[] = {
      {R"({"sourceId":"a"})", unfit("missing field `targetId` at line 1 column 16")},
      {R"({"sourceId":"a","targetId":"b","paramValues":null})",
       unfit("paramValues: invalid type: null, expected a sequence at line 1 column 49")},
      {R"({"sourceId":"a","targetId":"b","paramValues":[{"paramDefId":"p","value":"x"}]})",
       unfit("paramValues[0]: missing field `isEnabled` at line 1 column 76")},
      {R"({"sourceId":"a","sourceId":"b","targetId":"c"})", unfit("duplicate field `sourceId` at line 1 column 26")},
      {R"(["a","b",null])",
       unfit("invalid length 3, expected struct CreateEdgeInput with 7 elements at line 1 column 14")},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of<CreateEdgeInput>(c.body), c.want) << c.body;
  EXPECT_EQ(outcome_of<std::vector<CreateEdgeInput>>(R"([{"sourceId":"a","targetId":"b"},{"sourceId":"c"}])"),
            unfit("[1]: missing field `targetId` at line 1 column 49"));
}

// The same rules as for a node patch: omitted and null are alike, an empty list counts as sent,
// and the array form must have its eight elements.
TEST(EdgeBodies, Patch) {
  EXPECT_EQ(read_ok<PatchEdgeBody>("{}"), PatchEdgeBody{});
  EXPECT_EQ(read_ok<PatchEdgeBody>(R"({"label":null,"paramValues":null})"), PatchEdgeBody{});
  EXPECT_EQ(read_ok<PatchEdgeBody>(R"({"Label":"x"})"), PatchEdgeBody{});
  PatchEdgeBody p = read_ok<PatchEdgeBody>(
      R"({"sourceId":"a","targetId":"b","sourceHandle":null,"targetHandle":"top","paramValues":[]})");
  EXPECT_EQ(p.source_id, "a");
  EXPECT_EQ(p.source_handle, std::nullopt);
  EXPECT_EQ(p.target_handle, "top");
  EXPECT_EQ(p.param_values, std::vector<EdgeParamValueInput>{});
  EXPECT_EQ(read_ok<PatchEdgeBody>(R"([null,null,"L",null,null,null,null,null])").label, "L");

  EXPECT_EQ(outcome_of<PatchEdgeBody>(R"({"paramValues":[{"paramDefId":"p","isEnabled":1}]})"),
            unfit("paramValues[0].isEnabled: invalid type: integer `1`, expected a boolean at line 1 "
                  "column 47"));
  // A key counts as seen even if its value was null, so the second label is a duplicate and not a
  // late first value.
  EXPECT_EQ(outcome_of<PatchEdgeBody>(R"({"label":null,"label":"x"})"),
            unfit("duplicate field `label` at line 1 column 21"));
  EXPECT_EQ(outcome_of<PatchEdgeBody>(R"([null,null,null,null,null,null,null])"),
            unfit("invalid length 7, expected struct PatchEdgeBody with 8 elements at line 1 column 36"));
}

// Keys the record does not declare are skipped, repeated and nested within the budget.
TEST(NodeBodies, UndeclaredKeysAreSkipped) {
  // 126 arrays inside the record's own object make 127 open levels, the deepest nesting that is
  // still read.
  std::string deep = std::string(126, '[') + std::string(126, ']');
  auto n = read_ok<CreateNodeInput>(R"({"X":)" + deep + R"(,"title":"T","X":{},"x":0,"y":0})");
  EXPECT_EQ(n.title, "T");
  // One more array around the same text opens a 128th level. The prefix up to that array is 30
  // bytes and the refused bracket is the 126th after it, hence column 156. The path gains one
  // "[0]" for each of those 126 arrays, which the lambda builds. Skipping an undeclared value here
  // thus still uses up the nesting budget.
  EXPECT_EQ(outcome_of<CreateNodeInput>(R"({"title":"T","x":0,"y":0,"X":[)" + deep + "]}"), malformed("X" + [] {
              std::string out;
              for (int i = 0; i < 126; ++i) out += "[0]";
              return out;
            }() + ": recursion limit exceeded at line 1 column 156"));
}

}  // namespace
