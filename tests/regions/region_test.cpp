/*
 * Runs the region commands and row loading against a real table and checks both the answer and
 * what is stored. The fixture puts one region, "r", in the table before each test, and further
 * rows come from raw SQL or from the commands themselves. Command results are reduced to an
 * optional error text, so success and failure can be compared in one form. A shared table of calls
 * drives the tests for a missing tab and a poisoned lock, with a dump of the table before and
 * after to show that nothing changed. The remaining tests cover unreadable rows, field binding,
 * listing order and restoring.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/region_rows.hpp"
#include "commands/regions.hpp"
#include "records/inputs/region_inputs.hpp"
#include "records/region.hpp"
#include "support/node_fixture.hpp"

namespace tes {
namespace {

using Call = std::function<std::optional<std::string>(SharedAppState&)>;

// Success becomes nullopt and failure its message. It reads just the truth value and error(), so
// it serves results of different value types, and one comparison checks both whether a call failed
// and why.
template <class R>
std::optional<std::string> err(const R& result) {
  return result ? std::nullopt : std::optional(result.error());
}

// Title, position, colour, stacking and lock differ from the schema defaults, so a restore that
// let the columns fall back to their defaults would not equal this record.
TesRegion region(std::string id, std::string created_at) {
  return TesRegion{std::move(id), "Frame", 1.5, -2, 400, 300, "#eee", 3, true, false, std::move(created_at)};
}

// One call of every region command that succeeds on the fixture's graph.
std::vector<std::pair<std::string, Call>> every_command() {
  // The calls work in sequence on one graph: delete names an id that is not there, which still
  // succeeds, so "r" survives the run, and restore brings in the new id "q".
  return {
      {"get_all_regions", [](SharedAppState& s) { return err(get_all_regions(s)); }},
      {"create_region",
       [](SharedAppState& s) { return err(create_region(s, CreateRegionInput{"t", 0, 0, 1, 1, {}})); }},
      {"update_region",
       [](SharedAppState& s) { return err(update_region(s, UpdateRegionInput{"r", "t", 1, 1, 0, 0, {}})); }},
      {"set_region_locked", [](SharedAppState& s) { return err(set_region_locked(s, "r", true)); }},
      {"set_region_minimized", [](SharedAppState& s) { return err(set_region_minimized(s, "r", true)); }},
      {"set_region_z_order", [](SharedAppState& s) { return err(set_region_z_order(s, "r", 2)); }},
      {"delete_region", [](SharedAppState& s) { return err(delete_region(s, "gone")); }},
      {"restore_region", [](SharedAppState& s) { return err(restore_region(s, region("q", "2025-01-01"))); }},
  };
}

class RegionTest : public test::NodeFixture {
 protected:
  // The base setup comes first because insert_region runs its SQL through the base fixture.
  void SetUp() override {
    NodeFixture::SetUp();
    insert_region("r", "2025-01-01T00:00:00+00:00");
  }

  // Gives just id and creation time; the other columns take the schema defaults, which several
  // tests below count on.
  void insert_region(const std::string& id, const std::string& created_at) {
    exec("INSERT INTO regions (id, created_at) VALUES ('" + id + "', '" + created_at + "')");
  }

  // Uses EXPECT_TRUE because the ASSERT macros need a function returning void. After a failed
  // call, value_or supplies an empty list, so the failure is reported and the loop has nothing to
  // walk.
  std::vector<std::string> listed() {
    auto all = get_all_regions(state);
    EXPECT_TRUE(all) << all.error();
    std::vector<std::string> ids;
    for (const TesRegion& r : all.value_or(std::vector<TesRegion>{})) ids.push_back(r.id);
    return ids;
  }

  std::string regions_dump() {
    // In SQL, joining with NULL gives NULL, and group_concat skips NULL rows, so a region without
    // colour would vanish from the dump without the '-' substitute. The outer ifnull turns the
    // NULL of an empty table into an empty text.
    return texts(
               "SELECT ifnull(group_concat(r, '|'), '') FROM (SELECT id || title || x || y || width || height || "
               "ifnull(color, '-') || z_order || is_locked || is_minimized || created_at AS r FROM regions "
               "ORDER BY r)")
        .at(0);
  }
};

TEST_F(RegionTest, WithoutAnActiveTabNothingRuns) {
  std::string before = regions_dump();
  for (const char* active : {"", "closed-tab"}) {
    // Tries both no tab id and an id that matches no open tab. The lock is a temporary that ends
    // with this statement, so it is not held while the commands run.
    state.lock()->active_tab_id = active;
    for (auto& [name, run] : every_command()) EXPECT_EQ(run(state), "No active tab") << name;
  }
  EXPECT_EQ(regions_dump(), before);
}

TEST_F(RegionTest, PoisonedLockTouchesNothing) {
  std::string before = regions_dump();
  state.poison();
  for (auto& [name, run] : every_command()) EXPECT_EQ(run(state), "poisoned lock: another task failed inside") << name;
  state.clear_poison();
  EXPECT_EQ(regions_dump(), before);
  // The same calls now succeed, which shows that the poisoned lock alone had stopped them. This
  // loop changes the table, so the dump has to be compared before it.
  for (auto& [name, run] : every_command()) EXPECT_EQ(run(state), std::nullopt) << name;
}

// ---------------------------------------------------------------- rows

TEST_F(RegionTest, LoadReadsEveryColumnWithTheSchemaDefaults) {
  auto stored = load_region(conn(), "r");
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(*stored,
            (TesRegion{"r", "Region", 0, 0, 400, 300, std::nullopt, 0, false, false, "2025-01-01T00:00:00+00:00"}));
  EXPECT_EQ(load_region(conn(), "missing").error(), "Query returned no rows");
}

TEST_F(RegionTest, UnreadableRowsAreLeftOutOfTheList) {
  struct Case {
    const char* set;
    const char* error;
  };
  // The index in each message is the column's place in the row, with id at 0: title 1, x 2, color
  // 6, z_order 7, is_locked 8. The last case has the right storage type, text, but the byte 0xff
  // is not valid UTF-8, so it fails in conversion instead of the type check.
  for (const Case& c : std::vector<Case>{
           {"x = 'left'", "Invalid column type Text at index: 2, name: x"},
           {"z_order = 1.5", "Invalid column type Real at index: 7, name: z_order"},
           {"is_locked = 'yes'", "Invalid column type Text at index: 8, name: is_locked"},
           {"title = x'00'", "Invalid column type Blob at index: 1, name: title"},
           {"color = CAST(x'ff' AS TEXT)",
            "Conversion error from type Text at index: 6, invalid utf-8 sequence of 1 bytes from index 0"}}) {
    exec("DELETE FROM regions");
    insert_region("good", "2025-01-02");
    // The bad row is older and would be listed first. Finding "good" in the list shows that
    // reading goes on past an unreadable row instead of stopping there, while loading the bad row
    // directly reports its error.
    insert_region("bad", "2025-01-01");
    exec(std::string("UPDATE regions SET ") + c.set + " WHERE id = 'bad'");
    EXPECT_EQ(listed(), std::vector<std::string>{"good"}) << c.set;
    EXPECT_EQ(err(load_region(conn(), "bad")), c.error) << c.set;
  }
}

TEST_F(RegionTest, EmptyGraphGivesEmptyList) {
  exec("DELETE FROM regions");
  EXPECT_TRUE(listed().empty());
}

// ---------------------------------------------------------------- commands

TEST_F(RegionTest, CreateAnswersANewRegionListedLast) {
  auto made = create_region(state, CreateRegionInput{"Area", 10, 20, 300, 200, "#abc"});
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(made->id.size(), 36u);
  // In the 8-4-4-4-12 layout of a 36-character UUID, index 14 is the version digit: 8 + 1 + 4 + 1
  // characters come before it.
  EXPECT_EQ(made->id[14], '4');
  EXPECT_EQ(made->title, "Area");
  EXPECT_EQ(std::tie(made->x, made->y, made->width, made->height), std::tuple(10.0, 20.0, 300.0, 200.0));
  EXPECT_EQ(made->color, "#abc");
  EXPECT_EQ(made->z_order, 0);
  EXPECT_FALSE(made->is_locked);
  EXPECT_FALSE(made->is_minimized);
  EXPECT_TRUE(made->created_at.ends_with("+00:00")) << made->created_at;
  // A text comparison is enough, since the timestamp begins with its year.
  EXPECT_GT(made->created_at, "2025");
  auto later = create_region(state, CreateRegionInput{"B", 0, 0, 1, 1, {}});
  ASSERT_TRUE(later);
  EXPECT_EQ(later->color, std::nullopt);
  EXPECT_EQ(listed(), (std::vector<std::string>{"r", made->id, later->id}));
}

// The input carries size before position; the statement binds them by number.
TEST_F(RegionTest, UpdateBindsEachFieldToItsColumn) {
  insert_region("other", "2025-01-01T00:00:01+00:00");
  exec("UPDATE regions SET color = 'old', z_order = 4, is_locked = 1");
  // The order is width, height, x, y, so 30 and 40 are the size and 10 and 20 the position. Four
  // different numbers make any swapped binding visible.
  auto changed = update_region(state, UpdateRegionInput{"r", "Renamed", 30, 40, 10, 20, "#123"});
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(texts("SELECT title || '/' || x || '/' || y || '/' || width || '/' || height || '/' || color "
                  "FROM regions WHERE id = 'r'")
                .at(0),
            "Renamed/10.0/20.0/30.0/40.0/#123");
  EXPECT_EQ(std::tie(changed->x, changed->y, changed->width, changed->height), std::tuple(10.0, 20.0, 30.0, 40.0));
  // Stacking, flags and creation time stay, and so does the other region.
  EXPECT_EQ(changed->z_order, 4);
  EXPECT_TRUE(changed->is_locked);
  EXPECT_EQ(changed->created_at, "2025-01-01T00:00:00+00:00");
  EXPECT_EQ(load_region(conn(), "other")->title, "Region");

  // Without a colour the stored one is cleared.
  EXPECT_EQ(update_region(state, UpdateRegionInput{"r", "Renamed", 30, 40, 10, 20, {}})->color, std::nullopt);
  // An unknown id gives the same error as loading a missing row, and the list below shows that no
  // row was added for it.
  EXPECT_EQ(err(update_region(state, UpdateRegionInput{"missing", "t", 1, 1, 0, 0, {}})), "Query returned no rows");
  EXPECT_EQ(listed(), (std::vector<std::string>{"r", "other"}));
}

TEST_F(RegionTest, FlagsAndStackingOrder) {
  auto locked = set_region_locked(state, "r", true);
  ASSERT_TRUE(locked) << locked.error();
  EXPECT_TRUE(locked->is_locked);
  // The answer and the stored column are checked separately. The table holds a single region here,
  // so the query needs no WHERE.
  EXPECT_EQ(count("SELECT is_locked FROM regions"), 1);
  EXPECT_FALSE(set_region_locked(state, "r", false)->is_locked);
  EXPECT_EQ(count("SELECT is_locked FROM regions"), 0);

  EXPECT_TRUE(set_region_minimized(state, "r", true)->is_minimized);
  EXPECT_EQ(count("SELECT is_minimized FROM regions"), 1);
  EXPECT_FALSE(set_region_minimized(state, "r", false)->is_minimized);

  EXPECT_EQ(set_region_z_order(state, "r", -7)->z_order, -7);
  EXPECT_EQ(count("SELECT z_order FROM regions"), -7);

  for (auto& [name, run] : std::vector<std::pair<std::string, Call>>{
           {"locked", [](SharedAppState& s) { return err(set_region_locked(s, "missing", true)); }},
           {"minimized", [](SharedAppState& s) { return err(set_region_minimized(s, "missing", true)); }},
           {"z_order", [](SharedAppState& s) { return err(set_region_z_order(s, "missing", 1)); }}})
    EXPECT_EQ(run(state), "Query returned no rows") << name;
}

TEST_F(RegionTest, DeleteThenRestoreKeepsCreationTimeAndPlace) {
  // Sorts between the other two: after the shared "00:00:00", the '.' of this time follows the '+'
  // of the one for "r" in text order as well.
  insert_region("middle", "2025-01-01T00:00:00.5+00:00");
  insert_region("last", "2025-01-02T00:00:00+00:00");
  // Each answer is the whole region, so the last one carries the changes of all three calls:
  // stacking 9, minimized, and the new title, size, position and colour.
  TesRegion record = set_region_z_order(state, "middle", 9).value();
  record = set_region_minimized(state, "middle", true).value();
  record = update_region(state, UpdateRegionInput{"middle", "Mid", 5, 6, 7, 8, "#fff"}).value();

  // Deleting an unknown id counts as success, unlike the setters, which report that no row was
  // found.
  EXPECT_TRUE(delete_region(state, "missing"));
  ASSERT_TRUE(delete_region(state, "middle"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"r", "last"}));

  auto restored = restore_region(state, record);
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_EQ(*restored, record);
  EXPECT_EQ(restored->created_at, "2025-01-01T00:00:00.5+00:00");
  // The region returns to the middle and not to the end, because the restored record keeps its old
  // creation time.
  EXPECT_EQ(listed(), (std::vector<std::string>{"r", "middle", "last"}));
}

TEST_F(RegionTest, RestoreOfAStoredRegionReplacesIt) {
  // Uses the id of the stored region with other contents and a 2030 creation time. Equality with
  // the record and a count of 1 show that the old row is fully replaced, creation time included,
  // instead of being kept, merged or duplicated.
  TesRegion record = region("r", "2030-01-01T00:00:00+00:00");
  auto restored = restore_region(state, record);
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_EQ(*restored, record);
  EXPECT_EQ(count("SELECT count(*) FROM regions"), 1);
  EXPECT_EQ(listed(), std::vector<std::string>{"r"});
}

}  // namespace
}  // namespace tes
