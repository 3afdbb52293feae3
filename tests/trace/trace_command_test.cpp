/*
 * Calls the trace command against a real SQLite project and checks its JSON answer, its error
 * texts and its diagnostic output. The fixture fills a database, then moves the open connection
 * into a tab of the shared state, from where both the command and the tests reach it. The failure
 * tests also pin down which error wins when several apply, so they depend on the order of checks
 * inside the command.
 */
#include "commands/trace.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "db/schema.hpp"
#include "db/sqlite.hpp"
#include "records/field_table.hpp"
#include "support/temp_dir.hpp"
#include "trace/debug_flag.hpp"

namespace {

using tes::SharedAppState;

// A project database holding nodes A, B, C, X and the edges e1 A→B, e2 B→C, e3 X→A,
// e4 B→A, e5 C→C (created in that order), as the active tab "t1".
class TraceCommand : public ::testing::Test {
 protected:
  // A failed assertion here leaves SetUp early, and GoogleTest then skips the test body, so no
  // test runs on a half-built project.
  void SetUp() override {
    auto conn = tes::db::Connection::open(temp_ / "t1.db");
    ASSERT_TRUE(conn.has_value()) << conn.error();
    ASSERT_TRUE(tes::db::init_schema(*conn).has_value());
    for (const char* id : {"A", "B", "C", "X"}) {
      ASSERT_TRUE(conn->execute("INSERT INTO nodes (id, title, date_added, x, y, z_order) "
                                "VALUES (?1, ?1, '2025-01-01T00:00:00+00:00', 0, 0, 0)",
                                id)
                      .has_value());
    }
    const char* edges[][3] = {{"e1", "A", "B"}, {"e2", "B", "C"}, {"e3", "X", "A"}, {"e4", "B", "A"}, {"e5", "C", "C"}};
    int second = 0;
    for (auto& [id, source, target] : edges) {
      // Each edge gets its own second, from :00 for e1 to :04 for e5, so their creation order is
      // unambiguous. The single digit leaves room for ten edges.
      const std::string created = "2025-01-01T00:00:0" + std::to_string(second++) + "+00:00";
      ASSERT_TRUE(conn->execute("INSERT INTO edges (id, source_id, target_id, created_at) "
                                "VALUES (?1, ?2, ?3, ?4)",
                                id, source, target, created)
                      .has_value());
    }
    auto state = state_.lock();
    state->active_tab_id = "t1";
    state->projects_dir = temp_.path();
    // The connection changes owner here; from now on it is reached through connection().
    state->tabs.emplace("t1", tes::OpenTab{.id = "t1", .name = "Tab", .connection = std::move(*conn)});
  }

  // The lock is held only while the reference is looked up and is free again when the caller uses
  // it. That suits these tests, which run on one thread.
  tes::db::Connection& connection() { return state_.lock()->tabs.at("t1").connection; }

  // Members are destroyed in reverse order, so the state with its open database goes before the
  // folder object.
  tes::test::TempDir temp_;
  SharedAppState state_;
};

TEST_F(TraceCommand, AnswersTheWalkOfTheActiveTab) {
  // e1 reaches B at hop 1 and e2 reaches C at hop 2. e4 and e5 lead to nodes already reached, yet
  // are listed, while e3 is not, as it starts at the unreached X. reachedCount leaves out the
  // seed.
  auto down = tes::trace(state_, "A", "downstream");
  ASSERT_TRUE(down.has_value()) << down.error();
  EXPECT_EQ(tes::records::to_text(*down), R"({"seedId":"A","direction":"downstream","nodes":[{"id":"A","hop":0},)"
                                          R"({"id":"B","hop":1},{"id":"C","hop":2}],"edgeIds":["e1","e2","e4","e5"],)"
                                          R"("reachedCount":2,"maxHop":2})");

  // Edges are now followed from target to source: e4 gives B and e3 gives X, both at hop 1. e1 is
  // listed because it ends at the reached B; e2 ends at C, which is not reached.
  auto up = tes::trace(state_, "A", "upstream");
  ASSERT_TRUE(up.has_value()) << up.error();
  EXPECT_EQ(tes::records::to_text(*up), R"({"seedId":"A","direction":"upstream","nodes":[{"id":"A","hop":0},)"
                                        R"({"id":"B","hop":1},{"id":"X","hop":1}],"edgeIds":["e1","e3","e4"],)"
                                        R"("reachedCount":2,"maxHop":1})");
}

TEST_F(TraceCommand, RefusesABadDirectionBeforeAnythingElse) {
  SharedAppState empty;  // no tab at all
  for (const char* direction : {"Downstream", "UPSTREAM", "down", "", "upstream "}) {
    EXPECT_EQ(tes::trace(state_, "A", direction).error(), "direction must be 'downstream' or 'upstream'") << direction;
    EXPECT_EQ(tes::trace(empty, "A", direction).error(), "direction must be 'downstream' or 'upstream'") << direction;
  }
  // A valid direction does fail on the empty state, which shows that the direction error above
  // took precedence over the missing tab.
  EXPECT_EQ(tes::trace(empty, "A", "downstream").error(), "No active tab");
}

TEST_F(TraceCommand, RefusesASeedThatNamesNoNode) {
  // An edge may still mention a node that is gone; the seed check looks at the nodes.
  ASSERT_TRUE(connection().exec("PRAGMA foreign_keys=OFF").has_value());
  ASSERT_TRUE(connection()
                  .execute("INSERT INTO edges (id, source_id, target_id, created_at) "
                           "VALUES ('eg', 'ghost', 'A', '2025-02-01T00:00:00+00:00')")
                  .has_value());
  EXPECT_EQ(tes::trace(state_, "ghost", "downstream").error(), "Node 'ghost' not found");
  // Ids are matched with regard to case, so "a" does not find the node "A".
  EXPECT_EQ(tes::trace(state_, "a", "downstream").error(), "Node 'a' not found");
}

TEST_F(TraceCommand, ReportsDatabaseAndLockFailures) {
  ASSERT_TRUE(connection().exec("DROP TABLE edge_param_values; DROP TABLE edges").has_value());
  EXPECT_EQ(tes::trace(state_, "A", "downstream").error(), "no such table: edges");

  try {
    // The exception destroys the guard during unwinding, which poisons the lock. The edges table
    // is still missing afterwards, yet the lock error is the one reported.
    auto guard = state_.lock();
    throw std::runtime_error("a holder fails");
  } catch (const std::runtime_error&) {}
  EXPECT_EQ(tes::trace(state_, "A", "downstream").error(), "poisoned lock: another task failed inside");
}

TEST_F(TraceCommand, WritesOneDiagnosticLinePerSuccessfulTrace) {
  tes::test::DebugFlag flag;
  // An empty value counts as set; only a removed variable silences the line.
  flag.set("");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(tes::trace(state_, "A", "downstream").has_value());
  ASSERT_TRUE(tes::trace(state_, "A", "upstream").has_value());
  // Refused calls fall within the same capture, so the two expected lines also prove that these
  // wrote nothing.
  EXPECT_FALSE(tes::trace(state_, "A", "Downstream").has_value());
  EXPECT_FALSE(tes::trace(state_, "nobody", "upstream").has_value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[trace] seed=A dir=downstream reached=2 maxHop=2\n"
            "[trace] seed=A dir=upstream reached=2 maxHop=1\n");

  flag.unset();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(tes::trace(state_, "A", "downstream").has_value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
