// The settings answer read from a real project database.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/settings_loader.hpp"
#include "db/seed.hpp"
#include "presets/settings_fixture.hpp"
#include "records/field_table.hpp"
#include "records/graph_settings.hpp"
#include "records/preset.hpp"
#include "support/temp_dir.hpp"

namespace tes::test {
namespace {

// Kept as a string because the tests join it into SQL text.
const std::string kMacro(db::kMacroEconomicsPresetId);

// Finds the fixtures folder next to this source through the path the compiler recorded, so that
// path must still be reachable when the test runs.
std::string fixture(const std::string& name) {
  return read_file(std::filesystem::path(__FILE__).parent_path() / "fixtures" / name);
}

// Reduces the answer to its ids in the order given, so one comparison checks both content and
// order.
std::vector<std::string> preset_ids(const GraphSettings& settings) {
  std::vector<std::string> ids;
  for (const Preset& preset : settings.presets) ids.push_back(preset.id);
  return ids;
}

using SettingsLoaderTest = SettingsFixture;

TEST_F(SettingsLoaderTest, FreshTabAnswersTheSeededSettingsByteForByte) {
  open_tab();
  auto settings = get_graph_settings(state);
  ASSERT_TRUE(settings) << settings.error();
  const std::string expected = fixture("fresh_settings.json");
  // Reports an empty fixture by itself instead of as a long text difference.
  ASSERT_FALSE(expected.empty());
  // Comparing text rather than records also fixes key order, number spelling and the writing of
  // missing values. Any change to the seed or to a record's table needs a matching change in the
  // fixture.
  EXPECT_EQ(records::to_text(*settings), expected);
}

TEST_F(SettingsLoaderTest, UserPresetsFollowTheBuiltinsOldestFirst) {
  auto& conn = open_tab();
  // Inserted newest first, so only the ordering puts them right.
  sql(conn,
      "INSERT INTO presets (id, name, is_builtin, created_at) VALUES "
      "('newer', 'B', 0, '2025-06-01T00:00:00+00:00'), ('older', 'A', 0, '2025-01-01T00:00:00+00:00')");
  auto settings = get_graph_settings(state);
  ASSERT_TRUE(settings) << settings.error();
  // Ordering by id would put "newer" before "older", so this expected list also tells ordering by
  // creation time from ordering by id.
  const std::vector<std::string> expected = {"00000000-0000-0000-0000-000000000001",
                                             "00000000-0000-0000-0000-000000000002",
                                             "00000000-0000-0000-0000-000000000003",
                                             "00000000-0000-0000-0000-000000000004",
                                             "00000000-0000-0000-0000-000000000005",
                                             "older",
                                             "newer"};
  EXPECT_EQ(preset_ids(*settings), expected);
}

TEST_F(SettingsLoaderTest, ActivePresetIdOfNoPresetGivesEmptyDefinitionLists) {
  auto& conn = open_tab();
  // The stored id is answered as it stands. The preset list does not depend on it, so the five
  // seeded presets still appear while both definition lists are empty.
  sql(conn, "UPDATE app_settings SET value='gone' WHERE key='active_preset_id'");
  auto settings = get_graph_settings(state);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->active_preset_id, "gone");
  EXPECT_EQ(settings->presets.size(), 5u);
  EXPECT_TRUE(settings->param_defs.empty());
  EXPECT_TRUE(settings->edge_param_defs.empty());
}

TEST_F(SettingsLoaderTest, LoadFailsOnlyForAMissingActiveRowOrAnUnpreparableList) {
  auto& conn = open_tab();
  sql(conn, "DELETE FROM app_settings WHERE key='active_preset_id'");
  EXPECT_EQ(get_graph_settings(state).error(), "Query returned no rows");

  // Puts the active row back, so the next failure can only come from the dropped table and not
  // from the missing row.
  sql(conn, "INSERT INTO app_settings (key, value) VALUES ('active_preset_id', '" + kMacro + "')");
  // With foreign keys on, SQLite runs an implicit DELETE before it drops a table. Switching them
  // off skips that step, and they are on again before the load.
  sql(conn, "PRAGMA foreign_keys=OFF; DROP TABLE edge_param_options; PRAGMA foreign_keys=ON");
  EXPECT_EQ(get_graph_settings(state).error(), "no such table: edge_param_options");
}

TEST_F(SettingsLoaderTest, UnreadableRowsAreLeftOutAndTheRestIsComplete) {
  auto& conn = open_tab();
  // Serves as the base for the expected answer, so it must be read before the rows are spoiled.
  const GraphSettings fresh = get_graph_settings(state).value();
  // A definition with a text sort order (its options go with it), an option with a text
  // sort order, a preset with a text flag.
  sql(conn,
      "UPDATE node_param_defs SET sort_order='first' WHERE id='00000000-0000-0004-0000-000000000002';"
      "UPDATE edge_param_options SET sort_order='x' WHERE id='00000000-0000-0007-0001-000000000003';"
      "UPDATE presets SET is_builtin='yes' WHERE id='00000000-0000-0000-0000-000000000003'");
  auto settings = get_graph_settings(state);
  ASSERT_TRUE(settings) << settings.error();

  // Removes from the intact answer exactly what the spoiled rows should cost: one preset, one node
  // definition with its options, and one edge option. Comparing the rest in full shows that an
  // unreadable row neither fails the load nor takes its neighbours with it.
  GraphSettings expected = fresh;
  std::erase_if(expected.presets, [](const Preset& p) { return p.id == "00000000-0000-0000-0000-000000000003"; });
  std::erase_if(expected.param_defs,
                [](const NodeParamDef& d) { return d.id == "00000000-0000-0004-0000-000000000002"; });
  // The spoiled option belongs to the first edge definition. That definition stays in the list,
  // just one option shorter.
  std::erase_if(expected.edge_param_defs[0].options,
                [](const EdgeParamOption& o) { return o.id == "00000000-0000-0007-0001-000000000003"; });
  EXPECT_EQ(*settings, expected);
}

TEST_F(SettingsLoaderTest, OptionsAreNestedOnlyUnderTheirOwnDefinitionInSortOrder) {
  auto& conn = open_tab();
  // An option of the Blank preset's definition never shows under the active preset, and
  // options stand in ascending sort order whatever their insertion order.
  sql(conn,
      "INSERT INTO node_param_defs (id, preset_id, display_name, param_type, sort_order) VALUES "
      "('other-def', '00000000-0000-0000-0000-000000000005', 'Other', 'select', 0);"
      "INSERT INTO node_param_options (id, param_def_id, value_slug, label, sort_order) VALUES "
      "('o1', 'other-def', 'a', 'A', 0);"
      "INSERT INTO node_param_defs (id, preset_id, display_name, param_type, sort_order) VALUES "
      "('mine', '" +
          kMacro +
          "', 'Mine', 'select', 9);"
          "INSERT INTO node_param_options (id, param_def_id, value_slug, label, color, sort_order) VALUES "
          "('m2', 'mine', 'b', 'B', NULL, 5), ('m1', 'mine', 'a', 'A', '#fff', 1)");
  auto settings = get_graph_settings(state);
  ASSERT_TRUE(settings) << settings.error();
  // Three seeded definitions plus "mine" make four; "other-def" belongs to another preset and is
  // not counted. Sort order 9 places "mine" last, which the use of back() relies on.
  ASSERT_EQ(settings->param_defs.size(), 4u);
  const NodeParamDef& mine = settings->param_defs.back();
  EXPECT_EQ(mine.id, "mine");
  ASSERT_EQ(mine.options.size(), 2u);
  // m1 was inserted after m2 but has sort order 1 against 5, so it comes first. The NULL color of
  // m2 reads as no value.
  EXPECT_EQ(mine.options[0], (NodeParamOption{"m1", "mine", "a", "A", "#fff", 1}));
  EXPECT_EQ(mine.options[1], (NodeParamOption{"m2", "mine", "b", "B", std::nullopt, 5}));
  // Looks through the seeded definitions as well, since a wrongly joined option could turn up
  // under any of them.
  for (const NodeParamDef& def : settings->param_defs)
    for (const NodeParamOption& option : def.options) EXPECT_NE(option.id, "o1");
}

TEST_F(SettingsLoaderTest, RefusesWithoutATabOrUnderAPoisonedLock) {
  EXPECT_EQ(get_graph_settings(state).error(), "No active tab");
  open_tab();
  // A tab is open by now, so this refusal can only come from the lock.
  state.poison();
  EXPECT_EQ(get_graph_settings(state).error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace tes::test
