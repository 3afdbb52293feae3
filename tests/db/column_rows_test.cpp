// The column tables of the stored records against the real schema: each names exactly its
// table's columns, and every member reaches its own column in both directions (a record with
// a distinct value in each column is written and compared with what each column holds, and
// read back from those values). Then the SQL texts and the strict reads of the tables.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/column_rows.hpp"
#include "db/schema.hpp"
#include "db/sqlite.hpp"
#include "json/value.hpp"
#include "records/edge.hpp"
#include "records/node.hpp"
#include "records/region.hpp"
#include "support/temp_dir.hpp"

namespace tes::db {
namespace {

using Stored = std::map<std::string, std::string>;  // column -> quote() of its value

// Gives each test its own database with the real schema. check() does the two-way comparison for
// one table, and the helpers above it read the schema and the stored row back through plain SQL,
// so they don't depend on the column tables being tested.
class ColumnRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(init_schema(conn));
    // The records name parents that are not stored, such as the edge from 'a' to 'b', so enforced
    // foreign keys would reject the inserts.
    ASSERT_TRUE(conn.exec("PRAGMA foreign_keys = OFF"));
  }

  std::set<std::string> schema_columns(const std::string& table) {
    auto names = conn.query_rows(
        "SELECT name FROM pragma_table_info(?1)", [](const Statement& r) { return r.get<std::string>(0); }, table);
    return {names->begin(), names->end()};
  }

  // The one row of `table`, column by column.
  Stored stored_row(const std::string& table) {
    Stored out;
    // quote() gives each value as an SQL literal, so its type shows: the integer 7 gives 7, the
    // text gives '7' and a real gives 1.0. The same literals can be pasted into an INSERT, which
    // check() does later.
    for (const std::string& column : schema_columns(table))
      out[column] = conn.query_value<std::string>("SELECT quote(" + column + ") FROM " + table).value();
    return out;
  }

  // Writes the record through the table and compares every column; then stores exactly
  // `want` by hand and reads it back through the table.
  template <class Table>
  void check(const Table& table, const std::string& name, const typename Table::record_type& record, Stored want) {
    // Puts the table's name into the failure messages, since one test calls check() for several
    // tables.
    SCOPED_TRACE(name);
    std::set<std::string> names;
    table.each([&](const auto& c, std::size_t) { names.emplace(c.name); });
    std::set<std::string> expected_names;
    for (const auto& [column, value] : want) expected_names.insert(column);
    // Compares names before values, so a column missing from the table or from the expected values
    // shows up as such. Columns that exist in the schema alone are collected next.
    EXPECT_EQ(names, expected_names);

    std::vector<std::string> extra;  // edges.created_at, bound after the table's columns
    for (const std::string& column : schema_columns(name))
      if (!names.contains(column)) extra.push_back(column);
    // The insert below passes extra[0] alone, so a second unlisted column would be left out of the
    // statement.
    ASSERT_LE(extra.size(), 1u);
    const std::string sql =
        extra.empty() ? insert(table, "INSERT INTO " + name) : insert(table, "INSERT INTO " + name, {extra[0]});
    Statement stmt = conn.prepare(sql).value();
    // bind_row returns the parameter number after the last one it bound. For edges the nine listed
    // columns take ?1 to ?9, so next is 10 and the extra column is bound there.
    int next = bind_row(table, stmt, record);
    if (!extra.empty()) stmt.bind(next, "extra");
    ASSERT_TRUE(stmt.run());
    Stored got = stored_row(name);
    // The extra column is not part of the expected values, so it has to go before the maps are
    // compared.
    if (!extra.empty()) got.erase(extra[0]);
    EXPECT_EQ(got, want);

    // The written row is removed so that the read below depends on the hand-made literals alone.
    // If two members were swapped in both directions, a plain write and read back would cancel the
    // mistake out.
    ASSERT_TRUE(conn.exec("DELETE FROM " + name));
    std::string columns, values;
    // The map yields columns in alphabetical order, not in table order, so the INSERT must name
    // them; columns and values grow in step to stay matched.
    for (const auto& [column, value] : want) {
      columns += (columns.empty() ? "" : ", ") + column;
      values += (values.empty() ? "" : ", ") + value;
    }
    // The extra column still needs a value here, in case the schema declares it NOT NULL without a
    // default.
    for (const std::string& column : extra) {
      columns += ", " + column;
      values += ", 'extra'";
    }
    ASSERT_TRUE(conn.exec("INSERT INTO " + name + " (" + columns + ") VALUES (" + values + ")"));
    // The whole record is compared with ==, so a member that was not read back would differ from
    // the one passed in.
    EXPECT_EQ(conn.query_row(select(table, name), row_reader(table)).value(), record);
  }

  // dir is declared before conn, so the connection is destroyed first and the file is closed
  // before the directory object goes.
  test::TempDir dir;
  Connection conn = Connection::open(dir / "t.db").value();
};

TEST_F(ColumnRows, EveryMemberReachesItsOwnColumn) {
  // Members of the same type get different values where the type allows it, so that a mix-up
  // changes the result: x and y differ in size and sign, and width and height are 120 and 60.
  TesNode node;
  node.id = "n1";
  node.title = "Title";
  node.description = "Desc";
  node.event_date = "2024-05-01";
  node.date_added = "2025-01-02";
  node.x = 1.5;
  node.y = -2.5;
  node.color = "#fff";
  node.confidence = 80;
  node.impact_magnitude = -2;
  node.external_id = "ext";
  node.tags = {"a"};
  // The value is stored as JSON text, so the number 7 is expected as '7' in quotes and not as an
  // SQL integer.
  node.data_source = json::Value(std::int64_t{7});
  node.is_pinned = true;
  node.is_expand_pinned = false;
  node.z_order = 9;
  node.kind = "note";
  node.width = 120.0;
  node.height = 60.0;
  node.render_markdown = false;
  node.show_thumbnail = true;
  check(kNodeColumns, "nodes", node,
        {{"id", "'n1'"},
         {"title", "'Title'"},
         {"description", "'Desc'"},
         {"event_date", "'2024-05-01'"},
         {"date_added", "'2025-01-02'"},
         {"x", "1.5"},
         {"y", "-2.5"},
         {"color", "'#fff'"},
         {"confidence", "80"},
         {"impact_magnitude", "-2"},
         {"external_id", "'ext'"},
         {"tags", R"('["a"]')"},
         {"data_source", "'7'"},
         {"is_pinned", "1"},
         {"is_expand_pinned", "0"},
         {"z_order", "9"},
         {"kind", "'note'"},
         {"width", "120.0"},
         {"height", "60.0"},
         {"render_markdown", "0"},
         {"show_thumbnail", "1"}});

  // The values follow the member order of the struct; a reordered member would change what is
  // written here.
  check(kNodeLinkColumns, "node_links", NodeLink{"l1", "n1", "https://a", "A"},
        {{"id", "'l1'"}, {"node_id", "'n1'"}, {"url", "'https://a'"}, {"label", "'A'"}});
  check(kNodeMediaColumns, "node_media", NodeMedia{"m1", "n1", "L", "s.png", "file", "image", 3, true},
        {{"id", "'m1'"},
         {"node_id", "'n1'"},
         {"label", "'L'"},
         {"src", "'s.png'"},
         {"src_type", "'file'"},
         {"media_type", "'image'"},
         {"sort_order", "3"},
         {"show_on_card", "1"}});
  // The two flags have opposite values, so exchanging is_enabled and show_on_card would be
  // noticed.
  check(kNodeParamValueColumns, "node_param_values", NodeParamValue{"v1", "n1", "d1", "x", false, true},
        {{"id", "'v1'"},
         {"node_id", "'n1'"},
         {"param_def_id", "'d1'"},
         {"value", "'x'"},
         {"is_enabled", "0"},
         {"show_on_card", "1"}});

  TesEdge edge;
  edge.id = "e1";
  edge.source_id = "a";
  edge.target_id = "b";
  edge.source_handle = "right";
  edge.target_handle = "left";
  // Whole numbers given for the coordinates come out as 1.0 and 2.0 in the JSON text, because they
  // are held as floating point.
  edge.waypoints = std::vector<WaypointPoint>{{1, 2}};
  edge.external_id = "x";
  edge.label = "L";
  edge.color = "red";
  check(kEdgeColumns, "edges", edge,
        {{"id", "'e1'"},
         {"source_id", "'a'"},
         {"target_id", "'b'"},
         {"source_handle", "'right'"},
         {"target_handle", "'left'"},
         {"waypoints", R"('[{"x":1.0,"y":2.0}]')"},
         {"external_id", "'x'"},
         {"label", "'L'"},
         {"color", "'red'"}});
  check(kEdgeParamValueColumns, "edge_param_values", EdgeParamValue{"v1", "e1", "d1", "x", true},
        {{"id", "'v1'"}, {"edge_id", "'e1'"}, {"param_def_id", "'d1'"}, {"value", "'x'"}, {"is_enabled", "1"}});

  // The four sizes and positions all differ, as do the two flags, so each can be told from its
  // neighbours.
  check(kRegionColumns, "regions", TesRegion{"r1", "T", 1, 2, 300, 400, "blue", 5, true, false, "2025"},
        {{"id", "'r1'"},
         {"title", "'T'"},
         {"x", "1.0"},
         {"y", "2.0"},
         {"width", "300.0"},
         {"height", "400.0"},
         {"color", "'blue'"},
         {"z_order", "5"},
         {"is_locked", "1"},
         {"is_minimized", "0"},
         {"created_at", "'2025'"}});
}

// Compares the generated statements as exact text. The parameter numbers matter as much as the
// names, because callers bind values by position.
TEST(ColumnSql, TextsKeepTheTableOrder) {
  constexpr auto& t = kNodeParamValueColumns;
  // A mask selects columns by member pointer. Here it marks the pair that identifies a row in the
  // last two checks.
  constexpr ColumnMask key = t.mask(&NodeParamValue::node_id, &NodeParamValue::param_def_id);
  EXPECT_EQ(select(t, "node_param_values"),
            "SELECT id, node_id, param_def_id, value, is_enabled, show_on_card FROM node_param_values");
  // The third argument is added after the table name, separated by a space.
  EXPECT_EQ(select(kNodeLinkColumns, "node_links", "WHERE node_id = ?1"),
            "SELECT id, node_id, url, label FROM node_links WHERE node_id = ?1");
  // Extra columns come after the table's own and take the next numbers: five columns use ?1 to ?5,
  // so the extra one is ?6.
  EXPECT_EQ(insert(kEdgeParamValueColumns, "INSERT OR REPLACE INTO edge_param_values", {"extra"}),
            "INSERT OR REPLACE INTO edge_param_values (id, edge_id, param_def_id, value, is_enabled, extra) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  // The mask names value before id, yet the text lists id first: order comes from the table. The
  // numbers count the chosen columns without gaps, so value is ?2 although it is the fourth
  // column.
  EXPECT_EQ(insert(t, "INSERT INTO v", {}, t.mask(&NodeParamValue::value, &NodeParamValue::id)),
            "INSERT INTO v (id, value) VALUES (?1, ?2)");
  // Key columns are left out of the assignments, since they are what the conflicting row already
  // matched on.
  EXPECT_EQ(set_excluded(t, key),
            "id = excluded.id, value = excluded.value, is_enabled = excluded.is_enabled, "
            "show_on_card = excluded.show_on_card");
  // Key columns are numbered first although they come last in the text: node_id and param_def_id
  // are ?1 and ?2, then the assigned columns follow in table order as ?3 and ?4.
  EXPECT_EQ(update(t, "UPDATE v", t.mask(&NodeParamValue::show_on_card, &NodeParamValue::value), key),
            "UPDATE v SET value = ?3, show_on_card = ?4 WHERE node_id = ?1 AND param_def_id = ?2");
}

// A wrong storage type in an ordinary column ends the read with an error, while unreadable JSON
// text in tags or data_source falls back to an empty member.
TEST_F(ColumnRows, ReadsAreStrictAndJsonColumnsNeverFail) {
  // Replaces the single node with one that has the three required values plus the given columns,
  // and returns the read result unopened so that callers can look at either the value or the
  // error.
  auto read_node = [&](const std::string& columns, const std::string& values) {
    EXPECT_TRUE(conn.exec("DELETE FROM nodes"));
    EXPECT_TRUE(
        conn.exec("INSERT INTO nodes (id, title, date_added" + columns + ") VALUES ('n', 't', 'd'" + values + ")"));
    return conn.query_row(select(kNodeColumns, "nodes"), row_reader(kNodeColumns));
  };
  // The index in each message is the zero-based place in the SELECT list: id is 0, x is 5 and
  // confidence is 8. SQLite keeps 2.5 as a real in an integer column and 'abc' as text in a real
  // one, so these mismatches do reach the reader.
  struct Case {
    const char* columns;
    const char* values;
    const char* error;
  } failures[] = {
      {", confidence", ", 2.5", "Invalid column type Real at index: 8, name: confidence"},
      {", color", ", x'01'", "Invalid column type Blob at index: 7, name: color"},
      {", z_order", ", 1.5", "Invalid column type Real at index: 15, name: z_order"},
      {", x", ", 'abc'", "Invalid column type Text at index: 5, name: x"},
      {", is_pinned", ", 'yes'", "Invalid column type Text at index: 13, name: is_pinned"},
      {", description", ", CAST(x'ff' AS TEXT)",
       "Conversion error from type Text at index: 2, invalid utf-8 sequence of 1 bytes from index 0"},
      {", tags", ", x'00'", "Invalid column type Blob at index: 11, name: tags"},
  };
  for (const auto& c : failures) EXPECT_EQ(read_node(c.columns, c.values).error(), c.error) << c.columns;

  // '{' is not complete JSON, so tags stays empty. 'null' is valid JSON and gives a present value
  // that is null, which differs from having no value.
  TesNode node = read_node(", tags, data_source", ", '{', 'null'").value();
  EXPECT_TRUE(node.tags.empty());
  ASSERT_TRUE(node.data_source.has_value());
  EXPECT_TRUE(node.data_source->is_null());
  // '[1]' parses, but its element is not a string, so no tags result. Text that is not JSON leaves
  // data_source empty, and the integer 3 is accepted for the floating-point x.
  node = read_node(", tags, data_source, x", ", '[1]', 'not json', 3").value();
  EXPECT_TRUE(node.tags.empty());
  EXPECT_FALSE(node.data_source.has_value());
  EXPECT_EQ(node.x, 3.0);
  // Numbers and flags as stored: any number but 0 is set, NULL leaves an optional empty.
  node = read_node(", is_pinned, render_markdown, z_order, confidence, width", ", 2, 0, -7, NULL, 12").value();
  EXPECT_TRUE(node.is_pinned);
  EXPECT_FALSE(node.render_markdown);
  EXPECT_EQ(node.z_order, -7);
  EXPECT_FALSE(node.confidence.has_value());
  EXPECT_EQ(node.width, 12.0);
}

}  // namespace
}  // namespace tes::db
