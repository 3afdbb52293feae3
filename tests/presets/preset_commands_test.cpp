// Preset commands on a real project database.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "commands/presets.hpp"
#include "commands/settings_loader.hpp"
#include "db/seed.hpp"
#include "presets/settings_fixture.hpp"
#include "records/graph_settings.hpp"

namespace tes::test {
namespace {

// The text form lets the id be joined into SQL and passed straight to the commands.
const std::string kMacro(db::kMacroEconomicsPresetId);
// Matches a lowercase version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or
// b. A seeded id such as 00000000-0000-0004-0000-000000000001 fails on its third group, so it
// cannot pass for a newly made one.
const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
// Matches 32 hex digits without hyphens, the form expected of copied options. regex_match needs
// the whole string to fit, so a hyphenated UUID of 36 characters fails here.
const std::regex kHexId("[0-9a-f]{32}");

using PresetCommandsTest = SettingsFixture;

TEST_F(PresetCommandsTest, CreatedPresetIsActiveEmptyAndListedAfterTheBuiltins) {
  open_tab();
  auto settings = create_preset(state, {"Mine"});
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_TRUE(std::regex_match(settings->active_preset_id, kUuid)) << settings->active_preset_id;
  // Five seeded presets plus the new one make six. The assertion also stops the test before back()
  // could be called on an empty list.
  ASSERT_EQ(settings->presets.size(), 6u);
  const Preset& mine = settings->presets.back();
  EXPECT_EQ(mine.id, settings->active_preset_id);
  EXPECT_EQ(mine.name, "Mine");
  EXPECT_FALSE(mine.is_builtin);
  // The fraction of a second is optional but the offset is not: a time ending in Z instead of
  // +00:00 would fail.
  EXPECT_TRUE(std::regex_match(mine.created_at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00)")))
      << mine.created_at;
  EXPECT_TRUE(settings->param_defs.empty());
  EXPECT_TRUE(settings->edge_param_defs.empty());
}

// Neither command looks the id up first. Renaming an unknown id succeeds and changes nothing,
// while activating one stores it as it is.
TEST_F(PresetCommandsTest, RenameAndSetActiveTakeAnyIdUnchecked) {
  open_tab();
  auto renamed = rename_preset(state, {kMacro, ""});
  ASSERT_TRUE(renamed) << renamed.error();
  EXPECT_EQ(renamed->presets[0].name, "");
  auto unknown = rename_preset(state, {"nothing", "X"});
  ASSERT_TRUE(unknown) << unknown.error();
  // Comparing the whole answer shows that the rename touched no other preset and left the active
  // id alone.
  EXPECT_EQ(*unknown, *renamed);

  auto switched = set_active_preset(state, "nothing");
  ASSERT_TRUE(switched) << switched.error();
  EXPECT_EQ(switched->active_preset_id, "nothing");
  // The definition lists belong to the active preset, so an id that no preset has leaves both of
  // them empty.
  EXPECT_TRUE(switched->param_defs.empty());
  EXPECT_TRUE(switched->edge_param_defs.empty());
  auto blank = set_active_preset(state, std::string(db::kBlankPresetId));
  ASSERT_TRUE(blank) << blank.error();
  EXPECT_EQ(blank->active_preset_id, db::kBlankPresetId);
}

// The first failing check decides the error text, so a case that breaks two rules at once pins
// down which check runs first. Moving a check inside the command would change these answers.
TEST_F(PresetCommandsTest, DeleteChecksComeInTheirOrder) {
  struct Case {
    const char* name;
    std::string setup;  // SQL run before the delete
    std::string id;
    std::string error;
  };
  // The last case has six presets and a user preset as its target, so it passes the built-in and
  // only-preset checks and fails on the missing active id row. Its text equals that of the unknown
  // id, which is why the case name is traced.
  const std::vector<Case> cases = {
      {"unknown id", "", "nothing", "Query returned no rows"},
      {"built-in", "", kMacro, "Cannot delete the built-in preset."},
      // Alone and built in: the built-in check comes first.
      {"only built-in", "DELETE FROM presets WHERE id != '" + kMacro + "'", kMacro,
       "Cannot delete the built-in preset."},
      {"only preset", "DELETE FROM presets; INSERT INTO presets VALUES ('u', 'U', 0, 't')", "u",
       "Cannot delete the only preset."},
      {"no active id row",
       "INSERT INTO presets VALUES ('u', 'U', 0, 't'); DELETE FROM app_settings WHERE key='active_preset_id'", "u",
       "Query returned no rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference points into the vector, so the pointer difference is the index and the tabs
    // are named t_0 to t_4. Each case thus gets a database of its own, and open_tab makes it the
    // active one, which is where delete_preset works.
    auto& conn = open_tab(std::string("t_") + std::to_string(&c - cases.data()));
    sql(conn, c.setup);
    // Counted after the setup, because the setup itself adds or removes presets.
    const auto presets_before = value<std::int64_t>(conn, "SELECT COUNT(*) FROM presets");
    auto got = delete_preset(state, c.id);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.error);
    EXPECT_EQ(value<std::int64_t>(conn, "SELECT COUNT(*) FROM presets"), presets_before);
  }
}

TEST_F(PresetCommandsTest, DeletingTheActiveUserPresetActivatesABuiltinAndCascades) {
  auto& conn = open_tab();
  // Creating a preset also activates it, so the active id in the answer is the id of the new
  // preset.
  const std::string id = create_preset(state, {"Mine"}).value().active_preset_id;
  // Builds a chain below the preset: definitions d and e belong to it directly, option o and node
  // value v hang on d. Node n is tied to the preset only through v.
  sql(conn, "INSERT INTO node_param_defs (id, preset_id, display_name, param_type) VALUES ('d', '" + id +
                "', 'D', 'select');"
                "INSERT INTO node_param_options (id, param_def_id, value_slug, label) VALUES ('o', 'd', 'a', 'A');"
                "INSERT INTO edge_param_defs (id, preset_id, display_name, param_type) VALUES ('e', '" +
                id +
                "', 'E', 'text');"
                "INSERT INTO nodes (id, title, date_added, x, y, z_order) VALUES ('n', 'N', 't', 0, 0, 0);"
                "INSERT INTO node_param_values (id, node_id, param_def_id, value, is_enabled) VALUES ('v', 'n', 'd', "
                "'a', 1)");
  auto settings = delete_preset(state, id);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->presets.size(), 5u);
  // The inner query resolves the stored active id. If that id named no preset there would be no
  // row and the helper would report a failure, so a 1 proves both that the preset exists and that
  // it is built in.
  EXPECT_EQ(value<std::int64_t>(conn,
                                "SELECT is_builtin FROM presets WHERE id=(SELECT value FROM app_settings "
                                "WHERE key='active_preset_id')"),
            1);
  // Counts cannot be negative, so a sum of 0 means that each of the four rows is gone.
  EXPECT_EQ(value<std::int64_t>(conn,
                                "SELECT (SELECT COUNT(*) FROM node_param_defs WHERE id='d') + "
                                "(SELECT COUNT(*) FROM node_param_options WHERE id='o') + "
                                "(SELECT COUNT(*) FROM edge_param_defs WHERE id='e') + "
                                "(SELECT COUNT(*) FROM node_param_values WHERE id='v')"),
            0);
  // The cascade ends at the node's value; the node itself stays.
  EXPECT_EQ(value<std::int64_t>(conn, "SELECT COUNT(*) FROM nodes"), 1);
}

TEST_F(PresetCommandsTest, DeletingAnInactiveUserPresetKeepsTheActiveOne) {
  open_tab();
  const std::string first = create_preset(state, {"First"}).value().active_preset_id;
  // The second creation takes the active role from the first, which makes the first the inactive
  // preset to delete. Five seeded plus two created minus one deleted leaves six.
  const std::string second = create_preset(state, {"Second"}).value().active_preset_id;
  auto settings = delete_preset(state, first);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->active_preset_id, second);
  EXPECT_EQ(settings->presets.back().id, second);
  EXPECT_EQ(settings->presets.size(), 6u);
}

TEST_F(PresetCommandsTest, DuplicateCopiesEveryDefinitionAndOptionUnderNewIds) {
  auto& conn = open_tab();
  // Puts a node value on a definition of the source preset, so that the count at the end can show
  // that duplicating leaves node values alone.
  sql(conn,
      "INSERT INTO nodes (id, title, date_added, x, y, z_order) VALUES ('n', 'N', 't', 0, 0, 0);"
      "INSERT INTO node_param_values (id, node_id, param_def_id, value, is_enabled) VALUES "
      "('v', 'n', '00000000-0000-0004-0000-000000000001', 'economic', 1)");
  // The answer holds the definitions of the active preset only, so the source must be read before
  // duplicate_preset activates the copy.
  const GraphSettings source = get_graph_settings(state).value();
  auto copy = duplicate_preset(state, {kMacro, "Copy"});
  ASSERT_TRUE(copy) << copy.error();

  EXPECT_TRUE(std::regex_match(copy->active_preset_id, kUuid));
  ASSERT_EQ(copy->presets.size(), 6u);
  EXPECT_EQ(copy->presets.back().id, copy->active_preset_id);
  EXPECT_EQ(copy->presets.back().name, "Copy");
  EXPECT_FALSE(copy->presets.back().is_builtin);

  // Same definitions and options in the same order; only ids and owners differ.
  auto same_but_ids = [&](auto defs, const auto& copies) {
    // Takes the source list by value and overwrites its ids and owners with those of the copy. An
    // ASSERT in here leaves just the lambda, so a failure on node definitions does not keep the
    // edge definitions from being checked.
    ASSERT_EQ(defs.size(), copies.size());
    for (std::size_t i = 0; i < defs.size(); ++i) {
      EXPECT_TRUE(std::regex_match(copies[i].id, kUuid)) << copies[i].id;
      defs[i].id = copies[i].id;
      defs[i].preset_id = copy->active_preset_id;
      ASSERT_EQ(defs[i].options.size(), copies[i].options.size());
      for (std::size_t j = 0; j < defs[i].options.size(); ++j) {
        EXPECT_TRUE(std::regex_match(copies[i].options[j].id, kHexId)) << copies[i].options[j].id;
        defs[i].options[j].id = copies[i].options[j].id;
        defs[i].options[j].param_def_id = copies[i].id;
      }
      // With ids and owners aligned, whole-record equality covers the remaining fields, and
      // comparing by index covers the order.
      EXPECT_EQ(defs[i], copies[i]);
    }
  };
  same_but_ids(source.param_defs, copy->param_defs);
  same_but_ids(source.edge_param_defs, copy->edge_param_defs);
  EXPECT_EQ(value<std::int64_t>(conn, "SELECT COUNT(*) FROM node_param_values"), 1);
}

TEST_F(PresetCommandsTest, DuplicateOfAnUnknownIdIsAnEmptyActiveCopy) {
  open_tab();
  // An unknown source is no error: the new preset is still created and activated, with nothing to
  // copy into it.
  auto copy = duplicate_preset(state, {"nothing", "Empty"});
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(copy->presets.back().name, "Empty");
  EXPECT_EQ(copy->active_preset_id, copy->presets.back().id);
  EXPECT_TRUE(copy->param_defs.empty());
  EXPECT_TRUE(copy->edge_param_defs.empty());
}

TEST_F(PresetCommandsTest, AFailingDuplicateLeavesNothingOfTheCopy) {
  struct Case {
    const char* name;
    std::string setup;
    std::string error;
  };
  // RAISE(ABORT) undoes just the failing statement and keeps the transaction open, so in both
  // cases the rollback has to come from the command itself.
  const std::vector<Case> cases = {
      // A statement in the middle fails: everything before it is rolled back.
      {"edge option copy refused",
       "CREATE TEMP TRIGGER refuse BEFORE INSERT ON edge_param_options BEGIN SELECT RAISE(ABORT, 'copy refused'); END",
       "copy refused"},
      // COMMIT itself fails on a deferred foreign key and leaves the transaction open.
      {"commit refused",
       "CREATE TEMP TRIGGER orphan AFTER INSERT ON presets BEGIN INSERT INTO node_param_defs (id, preset_id, "
       "display_name) VALUES ('orphan', 'no-such-preset', 'O'); END; PRAGMA defer_foreign_keys=ON",
       "FOREIGN KEY constraint failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& conn = open_tab(std::string("t_") + std::to_string(&c - cases.data()));
    const GraphSettings before = get_graph_settings(state).value();
    const auto options_before = value<std::int64_t>(conn, "SELECT COUNT(*) FROM node_param_options");
    // Runs after the reads and directly before the command, because SQLite switches
    // defer_foreign_keys off again at the next commit or rollback.
    sql(conn, c.setup);
    auto got = duplicate_preset(state, {kMacro, "Copy"});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.error);
    EXPECT_FALSE(conn.in_transaction());
    EXPECT_EQ(get_graph_settings(state).value(), before);
    // The settings show options of the active preset alone, so rows left under the abandoned copy
    // would be visible only in this count over the whole table.
    EXPECT_EQ(value<std::int64_t>(conn, "SELECT COUNT(*) FROM node_param_options"), options_before);
    EXPECT_EQ(value<std::int64_t>(conn, "SELECT COUNT(*) FROM node_param_defs WHERE id='orphan'"), 0);
  }
}

}  // namespace
}  // namespace tes::test
