// Option slugs and the option commands of both definition kinds, on a real project database.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/param_options.hpp"
#include "commands/settings_loader.hpp"
#include "db/seed.hpp"
#include "db/sqlite.hpp"
#include "presets/settings_fixture.hpp"
#include "records/graph_settings.hpp"
#include "util/result.hpp"

namespace tes::test {
namespace {

// Letters are lowercased, letters and numerals are kept, and each run of other characters,
// underscores included, becomes one underscore, with none at either end. "$100 & 5%" turns into
// 100_5, and a label of punctuation alone gives an empty slug.
TEST(OptionValueSlug, FollowsUnicodeCaseAndCharacterClasses) {
  struct Case {
    std::string label;
    std::string slug;
  };
  // The em space case is split into several literals because a hex escape takes in every hex digit
  // that follows: \x83 followed directly by b would be read as one escape.
  const std::vector<Case> cases = {
      {"High", "high"},
      {"  Hello,  World!  ", "hello_world"},
      {"snake_case", "snake_case"},
      {"__a__b__", "a_b"},
      {"Größe 2", "größe_2"},
      {"ΟΔΟΣ", "οδος"},           // final sigma at the end of the word
      {"ΣΑΣ ΟΔΟΣ", "σας_οδος"},   // and only there
      {"Ⅻ ½ ٣", "ⅻ_½_٣"},         // Nl, No and Nd numerals stay
      {"İstanbul", "i_stanbul"},  // full mapping: İ becomes i and a combining dot
      {"日本語 テスト", "日本語_テスト"},
      {"e\xCC\x81t\xC3\xA9", "e_té"},  // a combining accent is no letter; é is
      {"a\xE2\x80\x83"
       "b\xC2\xA0"
       "c",
       "a_b_c"},  // em space, no-break space
      {"$100 & 5%", "100_5"},
      {"!!!", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(option_value_slug(c.label), c.slug) << c.label;
}

// The option commands of one definition kind, so each behaviour runs for nodes and edges.
struct OptionKind {
  // Names the trace and the tab, and tells the tests which list of the settings to look in.
  const char* name;
  std::string table;
  std::string def_id;        // a seeded definition with options
  std::string empty_def_id;  // a seeded definition without options
  // The commands of the two kinds take different input types. These wrappers take plain values
  // instead, so one test body can call either.
  std::function<Result<GraphSettings>(SharedAppState&, std::string, std::string, std::optional<std::string>)> create;
  std::function<Result<GraphSettings>(SharedAppState&, std::string, std::string, std::optional<std::string>)> update;
  std::function<Result<GraphSettings>(SharedAppState&, std::string)> remove;
};

std::vector<OptionKind> option_kinds() {
  return {
      {"node", "node_param_options", std::string(db::kDomainDefId), "00000000-0000-0004-0003-000000000003",
       [](SharedAppState& s, std::string def, std::string label, std::optional<std::string> color) {
         // The braces build the command's own input type by position: owner or option id, label,
         // colour.
         return create_param_option(s, {std::move(def), std::move(label), std::move(color)});
       },
       [](SharedAppState& s, std::string id, std::string label, std::optional<std::string> color) {
         return update_param_option(s, {std::move(id), std::move(label), std::move(color)});
       },
       [](SharedAppState& s, std::string id) { return delete_param_option(s, id); }},
      {"edge", "edge_param_options", "00000000-0000-0006-0001-000000000001", "00000000-0000-0006-0001-000000000005",
       [](SharedAppState& s, std::string def, std::string label, std::optional<std::string> color) {
         return create_edge_param_option(s, {std::move(def), std::move(label), std::move(color)});
       },
       [](SharedAppState& s, std::string id, std::string label, std::optional<std::string> color) {
         return update_edge_param_option(s, {std::move(id), std::move(label), std::move(color)});
       },
       [](SharedAppState& s, std::string id) { return delete_edge_param_option(s, id); }},
  };
}

class ParamOptionsTest : public SettingsFixture {
 protected:
  // The slug, sort order, label and colour of each option of a definition, by sort order.
  std::vector<std::string> rows(db::Connection& conn, const OptionKind& kind, const std::string& def_id) {
    // The columns are joined into one text, such as "high|0|High|null". In SQL, joining NULL gives
    // NULL, so without IFNULL an option with no colour would lose its whole row text.
    return conn
        .query_rows(
            "SELECT value_slug || '|' || sort_order || '|' || label || '|' || IFNULL(color, 'null') FROM " +
                kind.table + " WHERE param_def_id=?1 ORDER BY sort_order",
            [](const db::Statement& r) { return r.get<std::string>(0); }, def_id)
        .value();
  }
  std::string id_of(db::Connection& conn, const OptionKind& kind, const std::string& def_id, const std::string& slug) {
    // Slugs are distinct within a definition, so the definition and slug together name at most one
    // row.
    return value<std::string>(
        conn, "SELECT id FROM " + kind.table + " WHERE param_def_id='" + def_id + "' AND value_slug='" + slug + "'");
  }
};

TEST_F(ParamOptionsTest, SlugsAreKeptDistinctPerDefinition) {
  for (const OptionKind& kind : option_kinds()) {
    SCOPED_TRACE(kind.name);
    auto& conn = open_tab(kind.name);
    const std::string def = kind.empty_def_id;
    for (const char* label : {"High", "high", "HIGH!", "!!!", "???"})
      ASSERT_TRUE(kind.create(state, def, label, std::nullopt)) << label;
    EXPECT_EQ(rows(conn, kind, def), (std::vector<std::string>{"high|0|High|null", "high_2|1|high|null",
                                                               "high_3|2|HIGH!|null", "|3|!!!|null", "_2|4|???|null"}));

    // A freed slug is taken again; a base that is itself taken grows its own counter.
    ASSERT_TRUE(kind.remove(state, id_of(conn, kind, def, "high_2")));
    // "high" is taken and "high_2" was just freed, so this option gets high_2. Its position is
    // still 5, one above the highest, not the freed 1.
    ASSERT_TRUE(kind.create(state, def, "High", "#abc"));
    // The slug of "High 2" is itself high_2, now taken, so the counter is added to that base and
    // gives high_2_2, not high_4.
    ASSERT_TRUE(kind.create(state, def, "High 2", std::nullopt));
    auto settings = kind.create(state, kind.def_id, "High", std::nullopt);  // another definition
    ASSERT_TRUE(settings) << settings.error();
    const auto all = rows(conn, kind, def);
    EXPECT_EQ(all[all.size() - 2], "high_2|5|High|#abc");
    EXPECT_EQ(all.back(), "high_2_2|6|High 2|null");
    // Only the start is compared, because the position depends on how many options the seed gave
    // this definition.
    EXPECT_TRUE(rows(conn, kind, kind.def_id).back().starts_with("high|")) << rows(conn, kind, kind.def_id).back();
  }
}

TEST_F(ParamOptionsTest, TheAnswerCarriesTheNewOptionWithAUuid) {
  for (const OptionKind& kind : option_kinds()) {
    SCOPED_TRACE(kind.name);
    open_tab(kind.name);
    auto settings = kind.create(state, kind.def_id, "Größe", "#123456");
    ASSERT_TRUE(settings) << settings.error();
    // Generic, so that it takes an option from the node list or the edge list.
    auto check = [&](const auto& added) {
      // A version 4 UUID in lowercase: the third group starts with 4 and the fourth with 8, 9, a
      // or b.
      EXPECT_TRUE(
          std::regex_match(added.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
          << added.id;
      EXPECT_EQ(added.param_def_id, kind.def_id);
      EXPECT_EQ(added.value_slug, "größe");
      EXPECT_EQ(added.label, "Größe");
      EXPECT_EQ(added.color, "#123456");
    };
    // def_id is the first definition of its kind's list, and the new option has the highest
    // position, so it comes last.
    if (std::string(kind.name) == "node") check(settings->param_defs[0].options.back());
    else check(settings->edge_param_defs[0].options.back());
  }
}

TEST_F(ParamOptionsTest, UpdatesKeepTheSlugAndPositionAndStoredValuesStay) {
  for (const OptionKind& kind : option_kinds()) {
    SCOPED_TRACE(kind.name);
    // Each kind works in its own tab, since both rounds insert the same node id 'n' and value id
    // 'v'.
    auto& conn = open_tab(kind.name);
    const std::string def = kind.empty_def_id;
    ASSERT_TRUE(kind.create(state, def, "Low", "#111"));
    ASSERT_TRUE(kind.create(state, def, "High", "#222"));
    // The id is looked up once and kept, so the later calls do not depend on the slug.
    const std::string low = id_of(conn, kind, def, "low");
    // The label and colour are both rewritten, and nullopt clears "#111". The slug stays "low",
    // although the new label would give something_else_entirely.
    ASSERT_TRUE(kind.update(state, low, "Something else entirely", std::nullopt));
    EXPECT_EQ(rows(conn, kind, def),
              (std::vector<std::string>{"low|0|Something else entirely|null", "high|1|High|#222"}));

    // Deleting leaves a gap in the positions; no value is touched.
    sql(conn,
        "INSERT INTO nodes (id, title, date_added, x, y, z_order) VALUES ('n', 'N', 't', 0, 0, 0);"
        "INSERT INTO node_param_values (id, node_id, param_def_id, value, is_enabled) VALUES "
        "('v', 'n', '" +
            std::string(db::kDomainDefId) + "', 'low', 1)");
    ASSERT_TRUE(kind.remove(state, low));
    // Position 0 is free again, but the new option goes after the highest one left: 1 + 1 = 2.
    ASSERT_TRUE(kind.create(state, def, "Mid", std::nullopt));
    EXPECT_EQ(rows(conn, kind, def), (std::vector<std::string>{"high|1|High|#222", "mid|2|Mid|null"}));
    EXPECT_EQ(value<std::string>(conn, "SELECT value FROM node_param_values WHERE id='v'"), "low");

    // Taken after the changes above, so the two calls below are compared with the current
    // settings.
    const GraphSettings before = get_graph_settings(state).value();
    // An unknown id matches no row. The command still succeeds and answers with the unchanged
    // settings.
    EXPECT_EQ(kind.update(state, "nothing", "X", "#fff").value(), before);
    EXPECT_EQ(kind.remove(state, "nothing").value(), before);
  }
}

TEST_F(ParamOptionsTest, ACreateForAnUnknownDefinitionFailsOnTheForeignKey) {
  for (const OptionKind& kind : option_kinds()) {
    SCOPED_TRACE(kind.name);
    auto& conn = open_tab(kind.name);
    // Counts the table across all definitions, so a row stored under an unexpected definition
    // would show too.
    const auto before = value<std::int64_t>(conn, "SELECT COUNT(*) FROM " + kind.table);
    // A definition of the other kind does not count either.
    const std::string other =
        std::string(kind.name) == "node" ? "00000000-0000-0006-0001-000000000001" : std::string(db::kDomainDefId);
    // The first id exists nowhere. The second is a real definition, but each option table accepts
    // only definitions of its own kind, so both fail with the same error.
    for (const std::string& def : {std::string("nothing"), other}) {
      auto got = kind.create(state, def, "X", std::nullopt);
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), "FOREIGN KEY constraint failed");
    }
    EXPECT_EQ(value<std::int64_t>(conn, "SELECT COUNT(*) FROM " + kind.table), before);
  }
}

}  // namespace
}  // namespace tes::test
