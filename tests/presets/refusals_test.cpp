// Every command that answers the settings refuses without an active tab and under a
// poisoned lock, before touching anything.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/param_defs.hpp"
#include "commands/param_options.hpp"
#include "commands/presets.hpp"
#include "commands/settings_loader.hpp"
#include "db/seed.hpp"
#include "presets/settings_fixture.hpp"
#include "records/graph_settings.hpp"
#include "util/result.hpp"

namespace tes::test {
namespace {

using Command = std::function<Result<GraphSettings>(SharedAppState&)>;

// Pairs each command with a name for failure messages. The closures capture ids by value because
// the local strings are gone once the list is returned; a reference would dangle. Ids such as "x"
// and "o" need not exist, since the refusal must come before any lookup. A new command that
// answers the settings needs an entry here to be covered by both tests.
std::vector<std::pair<const char*, Command>> settings_commands() {
  const std::string preset(db::kMacroEconomicsPresetId);
  const std::string def(db::kDomainDefId);
  const std::string edge_def = "00000000-0000-0006-0001-000000000005";
  return {
      {"get_graph_settings", [](SharedAppState& s) { return get_graph_settings(s); }},
      {"create_preset", [](SharedAppState& s) { return create_preset(s, {"P"}); }},
      {"rename_preset", [=](SharedAppState& s) { return rename_preset(s, {preset, "P"}); }},
      {"duplicate_preset", [=](SharedAppState& s) { return duplicate_preset(s, {preset, "P"}); }},
      {"delete_preset", [](SharedAppState& s) { return delete_preset(s, "x"); }},
      {"set_active_preset", [](SharedAppState& s) { return set_active_preset(s, "x"); }},
      {"create_node_param_def",
       [=](SharedAppState& s) { return create_node_param_def(s, {preset, "D", "text", std::nullopt, true, false}); }},
      {"update_node_param_def",
       [=](SharedAppState& s) { return update_node_param_def(s, {def, "D", "text", std::nullopt, false}); }},
      {"delete_node_param_def", [=](SharedAppState& s) { return delete_node_param_def(s, def); }},
      {"set_drives_color", [=](SharedAppState& s) { return set_drives_color(s, def); }},
      {"create_edge_param_def",
       [=](SharedAppState& s) {
         return create_edge_param_def(s, {preset, "E", "text", std::nullopt, true, true, true, true});
       }},
      {"update_edge_param_def",
       [=](SharedAppState& s) { return update_edge_param_def(s, {edge_def, "E", "text", std::nullopt}); }},
      {"delete_edge_param_def", [=](SharedAppState& s) { return delete_edge_param_def(s, edge_def); }},
      {"set_edge_drive", [=](SharedAppState& s) { return set_edge_drive(s, edge_def, "color"); }},
      {"create_param_option", [=](SharedAppState& s) { return create_param_option(s, {def, "O", std::nullopt}); }},
      {"update_param_option", [](SharedAppState& s) { return update_param_option(s, {"o", "O", std::nullopt}); }},
      {"delete_param_option", [](SharedAppState& s) { return delete_param_option(s, "o"); }},
      {"create_edge_param_option",
       [=](SharedAppState& s) { return create_edge_param_option(s, {edge_def, "O", std::nullopt}); }},
      {"update_edge_param_option",
       [](SharedAppState& s) { return update_edge_param_option(s, {"o", "O", std::nullopt}); }},
      {"delete_edge_param_option", [](SharedAppState& s) { return delete_edge_param_option(s, "o"); }},
  };
}

using RefusalsTest = SettingsFixture;

TEST_F(RefusalsTest, EveryCommandNeedsAnActiveTab) {
  // The fixture starts without tabs, so each command runs against a state that has neither an
  // active id nor a database. The first command that does not refuse ends the test under its name.
  for (const auto& [name, command] : settings_commands()) {
    auto got = command(state);
    ASSERT_FALSE(got) << name;
    EXPECT_EQ(got.error(), "No active tab") << name;
  }
  // An active id that names no open tab counts as none.
  open_tab();
  // The guard is a temporary that ends with this statement, so the lock is free again when the
  // next command takes it. The tab opened above stays open; only the active id stops matching.
  state.lock()->active_tab_id = "closed";
  EXPECT_EQ(get_graph_settings(state).error(), "No active tab");
}

TEST_F(RefusalsTest, EveryCommandRefusesAPoisonedLockAndChangesNothing) {
  auto& conn = open_tab();
  // Taken before the poisoning, because the loader itself refuses while the lock is poisoned.
  const GraphSettings before = get_graph_settings(state).value();
  state.poison();
  for (const auto& [name, command] : settings_commands()) {
    auto got = command(state);
    ASSERT_FALSE(got) << name;
    EXPECT_EQ(got.error(), "poisoned lock: another task failed inside") << name;
  }
  // Without this the comparison below would get the refusal instead of the settings.
  state.clear_poison();
  EXPECT_EQ(get_graph_settings(state).value(), before);
  // Asks the database directly rather than through a command. The five seeded presets must be all
  // there is; a create or duplicate that ran before its lock check would have made it six.
  EXPECT_EQ(value<std::int64_t>(conn, "SELECT COUNT(*) FROM presets"), 5);
}

}  // namespace
}  // namespace tes::test
