/*
 * Runs the SQLite wrapper against a real database file in a temporary directory, from opening it
 * through typed reads, binding, statement reuse and scripts to transactions. GoogleTest builds a
 * new fixture for each test, so tables and rows made in one do not reach another. Failures come
 * back as results, and their text is compared word for word, so a change of wording in the wrapper
 * or the engine shows up here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "support/temp_dir.hpp"
#include "util/result.hpp"

namespace tes::db {
namespace {

class SqliteTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Must stay declared after dir: members are built in this order and destroyed in reverse, so the
  // directory object exists before the open and outlives the connection.
  Connection conn = Connection::open(dir / "t.db").value();
};

TEST_F(SqliteTest, OpenCreatesFileWithForeignKeysAndWal) {
  EXPECT_TRUE(std::filesystem::exists(dir / "t.db"));
  EXPECT_EQ(conn.query_value<std::int64_t>("PRAGMA foreign_keys").value(), 1);
  EXPECT_EQ(conn.query_value<std::string>("PRAGMA journal_mode").value(), "wal");
  ASSERT_TRUE(conn.exec("CREATE TABLE p (id TEXT PRIMARY KEY);"
                        "CREATE TABLE c (p TEXT REFERENCES p(id));")
                  .has_value());
  EXPECT_EQ(conn.execute("INSERT INTO c (p) VALUES (?1)", "none").error(), "FOREIGN KEY constraint failed");
}

TEST_F(SqliteTest, OpenFailuresGiveTheEngineText) {
  EXPECT_EQ(Connection::open(dir / "missing" / "x.db").error(), "unable to open database file");
  // The NUL is added as a counted string because a literal would end at it. A C interface would
  // read this path as just "a", hence the check below that no such file appeared.
  std::string with_nul = (dir / "a").string() + std::string(1, '\0') + "b.db";
  EXPECT_EQ(Connection::open(std::filesystem::path(with_nul)).error(), "path contains a NUL byte");
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
  // SQLite normally puts off reading a file until it is first needed, so getting this error from
  // open means that open already touches the content.
  test::write_file(dir / "junk.db", std::string(4096, 'x'));
  EXPECT_EQ(Connection::open(dir / "junk.db").error(), "file is not a database");
}

TEST_F(SqliteTest, StrictColumnReadsCheckTheStoredType) {
  ASSERT_TRUE(conn.exec("CREATE TABLE v (i INTEGER, r REAL, t TEXT, b BLOB, n TEXT);"
                        "INSERT INTO v VALUES (7, 2.5, 'txt', x'0102', NULL);")
                  .has_value());
  // The probe's value is ignored; its type alone picks the T that the row callback asks for, so
  // one helper serves every column type.
  auto read = [&](auto probe, int column) {
    using T = decltype(probe);
    return conn.query_row("SELECT i, r, t, b, n FROM v", [&](const Statement& s) { return s.get<T>(column); });
  };
  EXPECT_EQ(read(std::int64_t{}, 0).value(), 7);
  EXPECT_EQ(read(int{}, 0).value(), 7);
  EXPECT_EQ(read(true, 0).value(), true);
  EXPECT_EQ(read(double{}, 0).value(), 7.0);  // an INTEGER reads as a float
  EXPECT_EQ(read(double{}, 1).value(), 2.5);
  EXPECT_EQ(read(std::string{}, 2).value(), "txt");
  EXPECT_EQ(read(std::vector<std::uint8_t>{}, 3).value(), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(read(std::optional<std::string>{}, 4).value(), std::nullopt);
  EXPECT_EQ(read(std::optional<std::string>{}, 2).value(), "txt");

  struct Case {
    Result<std::string> got;
    const char* error;
  };
  // Brings results of different value types to one type so that a single array can hold them. The
  // error text passes through unchanged.
  auto as_text = [](auto r) -> Result<std::string> {
    if (!r) return fail(r.error());
    return std::string("no error");
  };
  // Optional admits NULL but no other mismatch, so an optional integer still fails on the text
  // column. Index 9 lies past the five selected columns and has its own message.
  Case cases[] = {
      {as_text(read(std::string{}, 0)), "Invalid column type Integer at index: 0, name: i"},
      {as_text(read(std::int64_t{}, 1)), "Invalid column type Real at index: 1, name: r"},
      {as_text(read(std::int64_t{}, 2)), "Invalid column type Text at index: 2, name: t"},
      {as_text(read(std::string{}, 3)), "Invalid column type Blob at index: 3, name: b"},
      {as_text(read(std::string{}, 4)), "Invalid column type Null at index: 4, name: n"},
      {as_text(read(std::optional<std::int64_t>{}, 2)), "Invalid column type Text at index: 2, name: t"},
      {as_text(read(std::string{}, 9)), "Invalid column index: 9"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got.error(), c.error);
  // The value fits the 64-bit column but exceeds 2147483647, the largest 32-bit int, so the
  // narrower read must fail rather than cut it down.
  ASSERT_TRUE(conn.exec("UPDATE v SET i = 3000000000").has_value());
  EXPECT_EQ(read(int{}, 0).error(), "Integer 3000000000 out of range at index 0");
}

TEST_F(SqliteTest, ReadsAndBindsUseNumberedParameters) {
  ASSERT_TRUE(conn.exec("CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT, n INTEGER)").has_value());
  // An empty optional binds NULL, and the returned value is the number of rows changed.
  EXPECT_EQ(conn.execute("INSERT INTO kv VALUES (?1, ?2, ?3)", "a", std::optional<std::string>{}, 5).value(), 1);
  // Values go by parameter number, not by place in the text: "x" is ?1 and lands in v, "b" is ?2
  // and lands in k, and true is stored as 1.
  EXPECT_EQ(conn.execute("INSERT INTO kv VALUES (?2, ?1, ?3)", "x", "b", true).value(), 1);
  EXPECT_EQ(conn.query_value<std::string>("SELECT v FROM kv WHERE k = ?1", "b").value(), "x");
  EXPECT_EQ(conn.query_value<std::int64_t>("SELECT n FROM kv WHERE k = ?1", "b").value(), 1);
  auto rows = conn.query_rows("SELECT k, v FROM kv ORDER BY k", [](const Statement& s) -> Result<std::string> {
    auto v = TRY(s.get<std::optional<std::string>>(1));
    return TRY(s.get<std::string>(0)) + "=" + v.value_or("null");
  });
  EXPECT_EQ(rows.value(), (std::vector<std::string>{"a=null", "b=x"}));
  // Matching no row is a success with a count of 0, unlike the single-row read below, which fails.
  EXPECT_EQ(conn.execute("UPDATE kv SET n = 0 WHERE k = ?1", "zz").value(), 0);

  EXPECT_EQ(conn.query_value<std::string>("SELECT v FROM kv WHERE k = ?1", "none").error(), "Query returned no rows");
  EXPECT_EQ(conn.query_value<std::string>("SELECT v FROM nope").error(), "no such table: nope");
  // A single-row read takes as many values as the statement has parameters, ?3 counting as three.
  EXPECT_EQ(conn.query_value<std::string>("SELECT v FROM kv WHERE k = ?1", "b", "c").error(),
            "Wrong number of parameters passed to query. Got 2, needed 1");
  EXPECT_EQ(conn.query_value<std::string>("SELECT ?3").error(),
            "Wrong number of parameters passed to query. Got 0, needed 3");
  EXPECT_EQ(conn.execute("INSERT INTO kv (k) VALUES (?1)", "a").error(), "UNIQUE constraint failed: kv.k");
  // Here the surplus value fails when it is bound, with the engine's range text, and not through
  // the count check of the single-row reads.
  EXPECT_EQ(conn.execute("SELECT ?1", 1, 2).error(), "column index out of range");
  // This is 9223372036854775808, one more than the largest signed 64-bit integer, which is the
  // widest integer SQLite stores.
  EXPECT_EQ(conn.execute("SELECT ?1", std::uint64_t{1} << 63).error(), "integer out of range for a parameter");
}

TEST_F(SqliteTest, CachedStatementsAreResetForReuse) {
  auto first = conn.prepare_cached("SELECT ?1");
  ASSERT_TRUE(first.has_value());
  (*first)->bind(1, "one");
  ASSERT_TRUE((*first)->step().value());
  // The same text gives back the same statement, though it was left standing on a row. Without a
  // reset the next step would report the end instead of a row. Both handles share one cursor, so
  // preparing again also restarts it for the first holder.
  auto again = conn.prepare_cached("SELECT ?1");
  EXPECT_EQ(*again, *first);
  ASSERT_TRUE((*again)->step().value());
  EXPECT_EQ((*again)->get<std::optional<std::string>>(0).value(), std::nullopt);  // bindings cleared
}

TEST_F(SqliteTest, ExecRunsEveryStatementUntilTheFirstFailure) {
  // The rows of the SELECT are discarded. With no enclosing transaction each statement commits by
  // itself, so the first insert survives the failure and the last one is not reached, which leaves
  // a count of 1.
  auto st = conn.exec(
      "CREATE TABLE a (x); INSERT INTO a VALUES (1); SELECT * FROM a;"
      "INSERT INTO missing VALUES (2); INSERT INTO a VALUES (3);");
  EXPECT_EQ(st.error(), "no such table: missing");
  EXPECT_EQ(conn.query_value<std::int64_t>("SELECT count(*) FROM a").value(), 1);
  EXPECT_TRUE(conn.exec("  -- only a comment\n").has_value());
}

TEST_F(SqliteTest, TransactionCommitsOrRollsBack) {
  ASSERT_TRUE(conn.exec("CREATE TABLE a (x INTEGER UNIQUE)").has_value());
  auto ok = conn.transaction([&]() -> Result<int> {
    TRY(conn.execute("INSERT INTO a VALUES (1)"));
    return 42;
  });
  EXPECT_EQ(ok.value(), 42);

  // The insert of 2 succeeds, then the duplicate 1 fails and TRY leaves the callback with that
  // error. The rollback must take the 2 along, so the count stays at 1.
  auto failed = conn.transaction([&]() -> Status {
    TRY(conn.execute("INSERT INTO a VALUES (2)"));
    TRY(conn.execute("INSERT INTO a VALUES (1)"));
    return {};
  });
  EXPECT_EQ(failed.error(), "UNIQUE constraint failed: a.x");
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_EQ(conn.query_value<std::int64_t>("SELECT count(*) FROM a").value(), 1);

  // An exception must undo the insert as an error result does, and still reach the caller with its
  // type unchanged.
  EXPECT_THROW((void)conn.transaction([&]() -> Status {
    (void)conn.execute("INSERT INTO a VALUES (5)");
    throw std::runtime_error("boom");
  }),
               std::runtime_error);
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_EQ(conn.query_value<std::int64_t>("SELECT count(*) FROM a").value(), 1);
}

TEST_F(SqliteTest, FailedCommitThatStaysOpenIsRolledBack) {
  // A deferred foreign key is checked at COMMIT, which then fails and leaves the transaction open.
  ASSERT_TRUE(conn.exec("CREATE TABLE p (id TEXT PRIMARY KEY);"
                        "CREATE TABLE c (p TEXT REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED);")
                  .has_value());
  // The callback itself succeeds, so the error below can come only from the commit.
  auto st = conn.transaction([&]() -> Status {
    TRY(conn.execute("INSERT INTO c VALUES ('ghost')"));
    return {};
  });
  EXPECT_EQ(st.error(), "FOREIGN KEY constraint failed");
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_EQ(conn.query_value<std::int64_t>("SELECT count(*) FROM c").value(), 0);
  // BEGIN fails inside an open transaction, so this proves that the connection can be used again.
  EXPECT_TRUE(conn.exec("BEGIN; COMMIT;").has_value());
}

}  // namespace
}  // namespace tes::db
