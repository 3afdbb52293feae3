/*
 * Calls the edge commands directly on a shared app state and checks both the edge they return and
 * the rows they leave in the database. Every test starts from two nodes, a and b, joined by the
 * edge e; extra rows are written with the fixture's helpers, beside the commands. Where a call
 * must fail, the test takes a dump of the edges first and expects the same dump afterwards, often
 * with no transaction left open. A table with one call per command lets the tests for a missing
 * tab and a poisoned lock cover them together.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/edge_rows.hpp"
#include "commands/edges.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "support/edge_fixture.hpp"

namespace tes {
namespace {

using test::between;
using test::edge_record;
using test::EdgeFixture;
using Call = std::function<std::optional<std::string>(SharedAppState&)>;

// Turns a result into its error text, or nothing on success, so that one comparison checks both
// outcomes for commands with different result types. The value itself is dropped.
template <class R>
std::optional<std::string> err(const R& result) {
  return result ? std::nullopt : std::optional(result.error());
}

// One call of every edge command that succeeds on the fixture's graph.
std::vector<std::pair<std::string, Call>> every_command() {
  // The calls run one after another on the same graph, so they must not spoil it for each other.
  // The update and the reconnect need e to exist, which is why the delete names an edge that does
  // not: deleting a missing edge succeeds. The restore brings a new id, "r", that is not taken.
  return {
      {"get_all_edges", [](SharedAppState& s) { return err(get_all_edges(s)); }},
      {"create_edge", [](SharedAppState& s) { return err(create_edge(s, between("a", "b"))); }},
      {"update_edge", [](SharedAppState& s) { return err(update_edge(s, UpdateEdgeInput{"e", {}, "l", {}})); }},
      {"reconnect_edge", [](SharedAppState& s) { return err(reconnect_edge(s, "e", "b", "a", {}, {})); }},
      {"update_edge_waypoints",
       [](SharedAppState& s) { return err(update_edge_waypoints(s, UpdateEdgeWaypointsInput{"e", {}})); }},
      {"delete_edge", [](SharedAppState& s) { return err(delete_edge(s, "gone")); }},
      {"restore_edge", [](SharedAppState& s) { return err(restore_edge(s, edge_record("r", "a", "b"))); }},
  };
}

// The nodes are 100 by 50 and stand side by side, b 400 to the right of a. The handle tests depend
// on these positions. The base set-up runs first because the helpers below write into the graph it
// prepares.
class EdgeCommandsTest : public EdgeFixture {
 protected:
  void SetUp() override {
    EdgeFixture::SetUp();
    place_node("a", 0, 0, 100, 50);
    place_node("b", 400, 0, 100, 50);
    insert_edge("e", "a", "b");
  }
};

// An empty id and an id that matches no open tab must give the same message, and neither may reach
// the database.
TEST_F(EdgeCommandsTest, WithoutAnActiveTabNothingRuns) {
  std::string before = edges_dump();
  for (const char* active : {"", "closed-tab"}) {
    state.lock()->active_tab_id = active;
    for (auto& [name, run] : every_command()) EXPECT_EQ(run(state), "No active tab") << name;
  }
  EXPECT_EQ(edges_dump(), before);
}

// After the poison is cleared, the same calls must all succeed. That proves the earlier failures
// came from the lock alone and not from bad arguments.
TEST_F(EdgeCommandsTest, PoisonedLockTouchesNothing) {
  std::string before = edges_dump();
  state.poison();
  for (auto& [name, run] : every_command()) EXPECT_EQ(run(state), "poisoned lock: another task failed inside") << name;
  state.clear_poison();
  EXPECT_EQ(edges_dump(), before);
  for (auto& [name, run] : every_command()) EXPECT_EQ(run(state), std::nullopt) << name;
}

// ---------------------------------------------------------------- create

TEST_F(EdgeCommandsTest, CreateChoosesHandlesFromPositions) {
  // Same x as a but 300 further down: y grows downwards, so the way to this node leaves through
  // the bottom.
  place_node("under", 0, 300, 100, 50);
  // From a to b the offset is 400 across and 0 down, which gives right to left. From a to "under"
  // it is 0 across and 300 down, which gives bottom to top.
  auto sideways = create_edge(state, between("a", "b"));
  ASSERT_TRUE(sideways) << sideways.error();
  EXPECT_EQ(sideways->source_handle, "right");
  EXPECT_EQ(sideways->target_handle, "left");
  auto down = create_edge(state, between("a", "under"));
  EXPECT_EQ(down->source_handle, "bottom");
  EXPECT_EQ(down->target_handle, "top");

  // Handles are chosen only when both are absent. With one given, the other stays empty, so the
  // caller's half choice is stored as it came.
  auto one_given = create_edge(state, between("a", "b", "top"));
  EXPECT_EQ(one_given->source_handle, "top");
  EXPECT_EQ(one_given->target_handle, std::nullopt);
}

// Three values are passed for two definitions. The repeated d1 is not an error on create: the
// later entry wins with its value and its disabled flag, and two rows remain.
TEST_F(EdgeCommandsTest, CreateStoresTheInputAndAnswersTheStoredEdge) {
  auto [d1, d2] = two_edge_defs();
  CreateEdgeInput input{
      "a",   "b",   std::nullopt, "left", {{d1, "first", true}, {d2, std::nullopt, false}, {d1, "later", false}},
      "ext", "#123"};
  auto edge = create_edge(state, input);
  ASSERT_TRUE(edge) << edge.error();
  // A UUID in text form has 36 characters, and index 14, the first digit of its third group, holds
  // the version, here 4.
  EXPECT_EQ(edge->id.size(), 36u);
  EXPECT_EQ(edge->id[14], '4');
  EXPECT_EQ(edge->source_id, "a");
  EXPECT_EQ(edge->target_id, "b");
  EXPECT_EQ(edge->source_handle, std::nullopt);
  EXPECT_EQ(edge->target_handle, "left");
  EXPECT_EQ(edge->external_id, "ext");
  EXPECT_EQ(edge->color, "#123");
  EXPECT_EQ(edge->label, std::nullopt);
  EXPECT_EQ(edge->waypoints, std::nullopt);
  ASSERT_EQ(edge->param_values.size(), 2u);
  // Looked up by definition, because the order of the values is not part of what is checked.
  for (const auto& v : edge->param_values) {
    EXPECT_EQ(v.edge_id, edge->id);
    if (v.param_def_id == d1) {
      EXPECT_EQ(v.value, "later");
      EXPECT_FALSE(v.is_enabled);
    } else {
      EXPECT_EQ(v.value, std::nullopt);
    }
  }
  // The answer must equal a fresh load, so nothing in it may differ from what was stored.
  EXPECT_EQ(*edge, load_edge(conn(), edge->id).value());
  // A new edge goes last.
  EXPECT_EQ(edge_order().back(), edge->id);
}

// Covers a missing source, a missing target, an unknown definition after a valid one, and an
// external id already in use. In the third case the edge and its first value are fine on their
// own, so an unchanged dump means the whole creation was undone and not just the failing row.
TEST_F(EdgeCommandsTest, CreateThatFailsStoresNothing) {
  auto def = edge_def_id();
  // Puts the external id on e, the only edge so far, for the last case to collide with.
  exec("UPDATE edges SET external_id = 'taken'");
  std::string before = edges_dump();
  struct Case {
    CreateEdgeInput input;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{"ghost", "b", {}, {}, {{def, "v", true}}, {}, {}}, "FOREIGN KEY constraint failed"},
           {between("a", "ghost"), "FOREIGN KEY constraint failed"},
           {{"a", "b", {}, {}, {{def, "v", true}, {"no-def", "v", true}}, {}, {}}, "FOREIGN KEY constraint failed"},
           {{"a", "b", {}, {}, {{def, "v", true}}, "taken", {}}, "UNIQUE constraint failed: edges.external_id"}}) {
    EXPECT_EQ(err(create_edge(state, c.input)), c.error);
    EXPECT_EQ(edges_dump(), before);
    // A transaction left open by one case would make the next one fail for the wrong reason.
    EXPECT_FALSE(conn().in_transaction());
  }
}

// ---------------------------------------------------------------- update

TEST_F(EdgeCommandsTest, UpdateBindsLabelColourAndIdByNumber) {
  // Label and colour are read back joined with a slash, so swapped parameters would show. The
  // second edge has neither, and the count of 1 proves the update touched only the row with the
  // given id. The old value for d1 is gone, since the new list replaces the stored one instead of
  // being merged into it.
  auto [d1, d2] = two_edge_defs();
  insert_edge("other", "a", "b");
  insert_value("old", "e", d1, "before");
  auto edge = update_edge(state, UpdateEdgeInput{"e", {{d2, "after", true}}, "the label", "#abc"});
  ASSERT_TRUE(edge) << edge.error();
  EXPECT_EQ(texts("SELECT label || '/' || color FROM edges WHERE id = 'e'").at(0), "the label/#abc");
  EXPECT_EQ(count("SELECT count(*) FROM edges WHERE label IS NOT NULL OR color IS NOT NULL"), 1);
  ASSERT_EQ(edge->param_values.size(), 1u);
  EXPECT_EQ(edge->param_values[0].param_def_id, d2);
  EXPECT_EQ(edge->param_values[0].value, "after");
  EXPECT_EQ(count("SELECT count(*) FROM edge_param_values WHERE id = 'old'"), 0);
}

// An update writes the full set of fields: an absent label or colour is stored as NULL, and an
// empty value list removes the stored values. A caller who wants to keep them has to send them
// again.
TEST_F(EdgeCommandsTest, UpdateWithoutFieldsClearsThem) {
  auto def = edge_def_id();
  exec("UPDATE edges SET label = 'l', color = 'c'");
  insert_value("old", "e", def, "v");
  auto edge = update_edge(state, UpdateEdgeInput{"e", {}, {}, {}});
  ASSERT_TRUE(edge) << edge.error();
  EXPECT_EQ(edge->label, std::nullopt);
  EXPECT_EQ(edge->color, std::nullopt);
  EXPECT_TRUE(edge->param_values.empty());
  EXPECT_EQ(count("SELECT count(*) FROM edge_param_values"), 0);
}

// Unlike create, update does not let the later entry win: the second value for the same definition
// breaks the unique constraint. Label, colour and the old value must then be as before, so the
// replacement has to be all or nothing.
TEST_F(EdgeCommandsTest, UpdateWithADuplicateDefinitionChangesNothing) {
  auto def = edge_def_id();
  exec("UPDATE edges SET label = 'kept', color = 'red'");
  insert_value("old", "e", def, "v");
  std::string before = edges_dump();
  auto edge = update_edge(state, UpdateEdgeInput{"e", {{def, "1", true}, {def, "2", true}}, "new", "blue"});
  ASSERT_FALSE(edge);
  EXPECT_EQ(edge.error(), "UNIQUE constraint failed: edge_param_values.edge_id, edge_param_values.param_def_id");
  EXPECT_EQ(edges_dump(), before);
  EXPECT_FALSE(conn().in_transaction());
}

// An SQL update that matches no row is not an error in itself. Without values, the missing edge is
// noticed when no row comes back; with a value, its reference to the edge breaks the foreign key
// first, hence the two messages.
TEST_F(EdgeCommandsTest, UpdateOfAMissingEdge) {
  std::string before = edges_dump();
  EXPECT_EQ(err(update_edge(state, UpdateEdgeInput{"missing", {}, "l", {}})), "Query returned no rows");
  EXPECT_EQ(err(update_edge(state, UpdateEdgeInput{"missing", {{edge_def_id(), "v", true}}, {}, {}})),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(edges_dump(), before);
}

// ---------------------------------------------------------------- reconnect, waypoints, delete

TEST_F(EdgeCommandsTest, ReconnectBindsEndsHandlesAndIdByNumber) {
  place_node("c", 0, 0);
  place_node("d", 0, 0);
  insert_edge("other", "a", "b");
  // Gives both edges the same handles, so that the untouched one can be recognised afterwards as
  // abrightleft.
  exec("UPDATE edges SET source_handle = 'right', target_handle = 'left'");
  // All four bound texts differ, so any two in the wrong place would change the joined string
  // cdtopbottom.
  auto edge = reconnect_edge(state, "e", "c", "d", "top", "bottom");
  ASSERT_TRUE(edge) << edge.error();
  EXPECT_EQ(texts("SELECT source_id || target_id || source_handle || target_handle FROM edges WHERE id = 'e'").at(0),
            "cdtopbottom");
  EXPECT_EQ(
      texts("SELECT source_id || target_id || source_handle || target_handle FROM edges WHERE id = 'other'").at(0),
      "abrightleft");

  // Absent handles are stored as none, not chosen.
  edge = reconnect_edge(state, "e", "b", "a", std::nullopt, std::nullopt);
  ASSERT_TRUE(edge) << edge.error();
  EXPECT_EQ(edge->source_handle, std::nullopt);
  EXPECT_EQ(edge->target_handle, std::nullopt);
  EXPECT_EQ(count("SELECT count(*) FROM edges WHERE id = 'e' AND source_handle IS NULL AND target_handle IS NULL"), 1);

  // The failed call must leave the ends from the reconnect before it, so the source is still b and
  // not the a of the set-up.
  EXPECT_EQ(err(reconnect_edge(state, "e", "ghost", "a", {}, {})), "FOREIGN KEY constraint failed");
  EXPECT_EQ(texts("SELECT source_id FROM edges WHERE id = 'e'").at(0), "b");
  EXPECT_EQ(err(reconnect_edge(state, "missing", "a", "b", {}, {})), "Query returned no rows");
}

// Three inputs must stay apart: a list of points, an empty list and no list. The empty list is
// read back as an empty list, while the absent one is stored as NULL. Whole coordinates are
// written with a decimal, 1 as 1.0.
TEST_F(EdgeCommandsTest, Waypoints) {
  auto set = [&](std::optional<std::vector<WaypointPoint>> points) {
    return update_edge_waypoints(state, UpdateEdgeWaypointsInput{"e", std::move(points)});
  };
  auto edge = set(std::vector<WaypointPoint>{{1, 2}, {-3.5, 4}});
  ASSERT_TRUE(edge) << edge.error();
  EXPECT_EQ(edge->waypoints, (std::vector<WaypointPoint>{{1, 2}, {-3.5, 4}}));
  EXPECT_EQ(texts("SELECT waypoints FROM edges").at(0), R"([{"x":1.0,"y":2.0},{"x":-3.5,"y":4.0}])");
  EXPECT_EQ(set(std::vector<WaypointPoint>{})->waypoints, std::vector<WaypointPoint>{});
  EXPECT_EQ(set(std::nullopt)->waypoints, std::nullopt);
  EXPECT_EQ(count("SELECT count(*) FROM edges WHERE waypoints IS NULL"), 1);
  EXPECT_EQ(err(update_edge_waypoints(state, UpdateEdgeWaypointsInput{"missing", {}})), "Query returned no rows");
}

// Deleting an unknown id succeeds and removes nothing; the count of 1 shows that e is still there.
// The second delete removes e while a value row still refers to it.
TEST_F(EdgeCommandsTest, DeleteTakesTheValuesAlong) {
  insert_value("v", "e", edge_def_id(), "x");
  EXPECT_TRUE(delete_edge(state, "missing"));
  EXPECT_EQ(count("SELECT count(*) FROM edges"), 1);
  EXPECT_TRUE(delete_edge(state, "e"));
  EXPECT_EQ(edges_dump(), "");
}

// ---------------------------------------------------------------- undo of a deletion

TEST_F(EdgeCommandsTest, DeleteThenRestoreBringsTheEdgeBackLast) {
  auto [d1, d2] = two_edge_defs();
  // Removes e, so that the final listing holds just the two edges made below and their order is
  // easy to check.
  exec("DELETE FROM edges");
  auto kept = create_edge(state, CreateEdgeInput{"a", "b", {}, {}, {{d1, "v1", true}, {d2, {}, false}}, "x-1", "#f00"});
  ASSERT_TRUE(kept) << kept.error();
  // Create takes no label, so it is added here. The values are sent a second time because an
  // update without them would delete them.
  ASSERT_TRUE(update_edge(state, UpdateEdgeInput{kept->id, {{d1, "v1", true}, {d2, {}, false}}, "lbl", "#f00"}));
  // The record kept for the undo is the last state before the deletion, now with label, colour,
  // external id, values and waypoints all set.
  TesEdge record = update_edge_waypoints(state, UpdateEdgeWaypointsInput{kept->id, {{{5, 6}}}}).value();
  // Created after the first edge but before its restore. The order was first, second; after the
  // undo it must be second, first, because a restored edge goes to the end.
  auto second = create_edge(state, between("b", "a"));
  ASSERT_TRUE(second);

  ASSERT_TRUE(delete_edge(state, record.id));
  auto restored = restore_edge(state, record);
  ASSERT_TRUE(restored) << restored.error();
  TesEdge want = record;
  // The values get new ids on restore, so they are taken over for the comparison of everything
  // else. The loop below then compares them field by field and expects the ids to differ.
  want.param_values = restored->param_values;
  EXPECT_EQ(*restored, want);
  ASSERT_EQ(restored->param_values.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(restored->param_values[i].id, record.param_values[i].id);
    EXPECT_EQ(restored->param_values[i].param_def_id, record.param_values[i].param_def_id);
    EXPECT_EQ(restored->param_values[i].value, record.param_values[i].value);
  }
  auto all = get_all_edges(state).value();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, second->id);
  EXPECT_EQ(all[1], *restored);
}

// The restore of an edge whose external id another edge now holds fails and keeps that edge.
TEST_F(EdgeCommandsTest, RestoreNeverDeletesAnotherEdge) {
  // Deleting the edge frees its external id, which e then takes over. A restore written as an
  // insert that replaces on conflict would silently remove e; a plain failure with an unchanged
  // dump is what is wanted.
  TesEdge record = create_edge(state, CreateEdgeInput{"a", "b", {}, {}, {}, "shared", {}}).value();
  ASSERT_TRUE(delete_edge(state, record.id));
  exec("UPDATE edges SET external_id = 'shared' WHERE id = 'e'");
  std::string before = edges_dump();
  EXPECT_EQ(err(restore_edge(state, record)), "UNIQUE constraint failed: edges.external_id");
  EXPECT_EQ(edges_dump(), before);
  EXPECT_FALSE(conn().in_transaction());
}

// Each write with a transaction: a COMMIT that fails (a deferred foreign key) is rolled back.
TEST_F(EdgeCommandsTest, FailedCommitLeavesNoTransactionOpen) {
  auto def = edge_def_id();
  std::string before = edges_dump();
  // Each of these breaks a foreign key: a missing target, a value for a missing edge, and a
  // missing source. With the check deferred, the statements themselves pass and the error arises
  // at COMMIT.
  std::vector<std::pair<std::string, Call>> writes = {
      {"create_edge", [](SharedAppState& s) { return err(create_edge(s, between("a", "ghost"))); }},
      {"update_edge",
       [def](SharedAppState& s) {
         return err(update_edge(s, UpdateEdgeInput{"missing", {{def, "v", true}}, {}, {}}));
       }},
      {"restore_edge", [](SharedAppState& s) { return err(restore_edge(s, edge_record("r", "ghost", "b"))); }},
  };
  for (auto& [name, run] : writes) {
    // Has to be repeated for each write, because SQLite switches it off again at every COMMIT or
    // ROLLBACK.
    exec("PRAGMA defer_foreign_keys = ON");
    EXPECT_EQ(run(state), "FOREIGN KEY constraint failed") << name;
    // In SQLite, a COMMIT refused for a deferred foreign key leaves the transaction open, so the
    // command must roll back itself. Otherwise the next write could not begin its own.
    EXPECT_FALSE(conn().in_transaction()) << name;
    EXPECT_EQ(edges_dump(), before) << name;
  }
}

}  // namespace
}  // namespace tes
