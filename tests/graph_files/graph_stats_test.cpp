// The row count read of the stats body: one row, no parameters, an integer column.
#include <gtest/gtest.h>

#include <cstdint>

#include "commands/graph_stats.hpp"
#include "support/temp_dir.hpp"
#include "util/result.hpp"

namespace tes {
namespace {

// The two inserted rows make the first count 2. A plain COUNT(*) gives a row even when nothing
// matches, so the third query adds GROUP BY: with no matching rows there are no groups, and so no
// row.
TEST(RowCount, NeedsOneRowAndNoParameters) {
  test::TempDir dir;
  auto conn = db::Connection::open(dir / "t.db").value();
  ASSERT_TRUE(conn.exec("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x'), ('y');"));
  struct Case {
    const char* sql;
    Result<std::int64_t> expected;
  } cases[] = {
      {"SELECT COUNT(*) FROM t", 2},
      {"SELECT COUNT(*) FROM t WHERE a = ?1", fail("Wrong number of parameters passed to query. Got 0, needed 1")},
      {"SELECT COUNT(*) FROM t WHERE 0 GROUP BY a", fail("Query returned no rows")},
      {"SELECT a FROM t", fail("Invalid column type Text at index: 0, name: a")},
  };
  for (const auto& c : cases) {
    // Each case prepares its own statement, so none starts from one already stepped.
    auto statement = conn.prepare(c.sql).value();
    EXPECT_EQ(query_table_row_count(statement), c.expected) << c.sql;
  }
}

}  // namespace
}  // namespace tes
