/*
 * Opens temporary SQLite files, brings them to the current schema with init_schema and inspects
 * the outcome through plain SQL. Some tests start from an empty file, others first create older or
 * conflicting tables, so that init has to add columns, copy legacy values or stop with an error.
 * Many call init a second time after changing rows, because init runs at every open and must
 * repair built-in rows without undoing what a user changed. Marker rows in app_settings record
 * which once-only steps are finished.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/migrations.hpp"
#include "db/schema.hpp"
#include "db/seed.hpp"
#include "db/sqlite.hpp"
#include "support/temp_dir.hpp"

namespace tes::db {
namespace {

using Strings = std::vector<std::string>;

// Returns the first column of each row as text. Queries on numbers join them with || so that
// SQLite turns the result into text before it is read.
Strings texts(Connection& conn, const std::string& sql) {
  return conn.query_rows(sql, [](const Statement& s) { return s.get<std::string>(0); }).value();
}

// Reads one integer, which need not be a count: some tests use it to fetch a single flag.
std::int64_t count(Connection& conn, const std::string& sql) { return conn.query_value<std::int64_t>(sql).value(); }

// Every table's definition and rows, as text, for before/after comparisons.
std::string dump(Connection& conn) {
  std::string out;
  // Automatic indexes behind PRIMARY KEY and UNIQUE have no SQL text, so the NULL entries are
  // skipped. Sorting by name makes two dumps comparable.
  for (const std::string& sql : texts(conn, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name"))
    out += sql + "\n";
  for (const std::string& table : texts(conn, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    // Rows come in rowid order, so a row that was deleted and inserted again can change the dump
    // even if its values are equal.
    Statement s = conn.prepare("SELECT * FROM " + table + " ORDER BY rowid").value();
    while (s.step().value()) {
      out += table + ":";
      for (int i = 0; i < s.column_count(); ++i) {
        // SQLite returns a null pointer for a NULL value, and building a string from that would be
        // undefined, so an empty text takes its place.
        auto* t = sqlite3_column_text(s.handle(), i);
        out += std::to_string(s.column_type(i)) + "|" + (t ? reinterpret_cast<const char*>(t) : "") + ";";
      }
      out += "\n";
    }
  }
  return out;
}

// Starts with an empty database and does not call init_schema by itself, so that a test can create
// older tables first. The directory is declared before the connection, which is therefore closed
// first.
class SchemaTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  Connection conn = Connection::open(dir / "p.db").value();

  // Comparing with an empty Status makes a failure print the error. ASSERT_EQ leaves this helper
  // but not the test that called it, so later checks still run.
  void init() { ASSERT_EQ(init_schema(conn), Status{}); }
};

TEST_F(SchemaTest, NewDatabaseHasTablesIndexesBuiltinsAndMarkers) {
  init();
  // The rowid order of sqlite_master follows the creation of the tables, so the expected list
  // fixes that order too.
  EXPECT_EQ(texts(conn, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
            (Strings{"nodes", "node_links", "node_embeddings", "edges", "presets", "app_settings", "node_param_defs",
                     "node_param_options", "node_param_values", "edge_param_defs", "edge_param_options",
                     "edge_param_values", "regions", "node_media"}));
  // The name pattern leaves out SQLite's automatic indexes, whose names start with
  // sqlite_autoindex.
  EXPECT_EQ(texts(conn, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name"),
            (Strings{"idx_edges_external_id", "idx_edges_source_id", "idx_edges_target_id", "idx_node_links_node_id",
                     "idx_node_media_node_id", "idx_node_param_values_node_id", "idx_nodes_external_id"}));
  // Order counts here as well: the list is compared position by position.
  EXPECT_EQ(texts(conn, "SELECT name FROM pragma_table_info('nodes')"),
            (Strings{"id",          "title",           "description",      "event_date",       "date_added",  "x",
                     "y",           "color",           "confidence",       "impact_magnitude", "external_id", "tags",
                     "data_source", "is_pinned",       "is_expand_pinned", "z_order",          "kind",        "width",
                     "height",      "render_markdown", "show_thumbnail"}));

  struct Count {
    const char* table;
    std::int64_t rows;
  };
  // The numbers tie in with the seed list tested below: 12 and 22 definitions make its 34, and 49
  // and 31 options make its 80. The seven settings are five seeded ones and two migration markers.
  for (Count c : {Count{"presets", 5},
                  {"node_param_defs", 12},
                  {"edge_param_defs", 22},
                  {"node_param_options", 49},
                  {"edge_param_options", 31},
                  {"app_settings", 7},
                  {"nodes", 0},
                  {"node_param_values", 0}})
    EXPECT_EQ(count(conn, std::string("SELECT count(*) FROM ") + c.table), c.rows) << c.table;

  // The markers come last because the migrations write them after the settings have been seeded.
  EXPECT_EQ(texts(conn, "SELECT key || '=' || value FROM app_settings ORDER BY rowid"),
            (Strings{"active_preset_id=00000000-0000-0000-0000-000000000001", "edge_routing_mode=waypoints",
                     "api_enabled=false", "api_port=57321", "api_token=", "migration_show_on_card_v1=done",
                     "migration_edge_label_v1=done"}));
  // The filter also checks the two other columns: a preset with a different date or without the
  // built-in flag would be missing from the list.
  EXPECT_EQ(texts(conn,
                  "SELECT name FROM presets WHERE is_builtin = 1 AND created_at = '2024-01-01T00:00:00Z' "
                  "ORDER BY id"),
            (Strings{"Macro Economics", "System Behavior", "Knowledge Map", "Project Tracker", "Blank"}));
  // The show-on-card migration marks the four colour-driving node definitions.
  EXPECT_EQ(texts(conn, "SELECT display_name FROM node_param_defs WHERE show_on_card_default = 1 ORDER BY id"),
            (Strings{"Domain", "Element Type", "Type", "Status"}));
  // Both counts are zero or more, so a sum of 0 proves that the Blank preset has neither node nor
  // edge definitions.
  EXPECT_EQ(count(conn,
                  "SELECT count(*) FROM node_param_defs n JOIN presets p ON p.id = n.preset_id "
                  "WHERE p.name = 'Blank'") +
                count(conn,
                      "SELECT count(*) FROM edge_param_defs e WHERE e.preset_id = "
                      "'00000000-0000-0000-0000-000000000005'"),
            0);
}

// The ids are spelled out because stored values refer to them; a changed id would cut existing
// rows off from their definition or option.
TEST_F(SchemaTest, BuiltinRowsCarryTheirExactIdsLabelsAndOrders) {
  init();
  auto row = [&](const std::string& sql) { return texts(conn, sql); };
  // Ids and sort orders are not in step: the option ending in 8 is shown at place 6, before the
  // one ending in 7. Slug and label may differ too, as with market and Financial.
  EXPECT_EQ(row("SELECT id || ' ' || value_slug || ' ' || label || ' ' || color || ' ' || sort_order "
                "FROM node_param_options WHERE param_def_id = '00000000-0000-0004-0000-000000000001' "
                "ORDER BY sort_order"),
            (Strings{"00000000-0000-0005-0001-000000000001 political Political #388bfd 0",
                     "00000000-0000-0005-0001-000000000002 economic Economic #3fb950 1",
                     "00000000-0000-0005-0001-000000000003 natural Natural #d29922 2",
                     "00000000-0000-0005-0001-000000000004 market Financial #bc8cff 3",
                     "00000000-0000-0005-0001-000000000005 energy Energy #f78166 4",
                     "00000000-0000-0005-0001-000000000006 social Social #f778ba 5",
                     "00000000-0000-0005-0001-000000000008 policy Policy #e8c86e 6",
                     "00000000-0000-0005-0001-000000000007 other Other #8b949e 7"}));
  // The label uses the real minus sign U+2212, not the hyphen from the keyboard, and the two would
  // not compare equal.
  EXPECT_EQ(row("SELECT label FROM edge_param_options WHERE id = '00000000-0000-0007-0021-000000000002'"),
            (Strings{"Negative (\u2212)"}));
  // Joining text with NULL gives NULL in SQL, so coalesce is needed to keep the rest of the row
  // for an option without colour.
  EXPECT_EQ(row("SELECT id || ' ' || coalesce(color, 'NULL') || ' ' || sort_order FROM edge_param_options "
                "WHERE param_def_id = '00000000-0000-0006-0002-000000000006' OR "
                "(param_def_id = '00000000-0000-0006-0002-000000000003' AND sort_order = 3) ORDER BY id"),
            (Strings{"00000000-0000-0007-0022-000000000004 NULL 3", "00000000-0000-0007-0022-000000000010 #d68b2a 0",
                     "00000000-0000-0007-0022-000000000011 #388bfd 1"}));
  // The four drives flags are written as one group in the order arrow, style, color, width: 0010
  // means that Polarity sets the colour, 1000 that Directed sets the arrow.
  EXPECT_EQ(row("SELECT display_name || ' ' || param_type || ' ' || coalesce(default_value, 'NULL') || ' ' || "
                "drives_arrow || drives_style || drives_color || drives_width || ' ' || sort_order "
                "FROM edge_param_defs WHERE preset_id = '00000000-0000-0000-0000-000000000002' ORDER BY sort_order"),
            (Strings{"Polarity select_color NULL 0010 0", "Loop Type select_color NULL 0000 1",
                     "Delayed boolean false 0000 2", "Directed boolean true 1000 3", "Line Style select NULL 0100 4",
                     "Strength number 3 0001 5", "Notes text NULL 0000 6"}));
  // Sort order again differs from id order: the definition ending in 3 comes second and the one
  // ending in 2 third.
  EXPECT_EQ(row("SELECT id || ' ' || display_name || ' ' || param_type || ' ' || drives_color || ' ' || sort_order "
                "FROM node_param_defs WHERE preset_id = '00000000-0000-0000-0000-000000000004' ORDER BY sort_order"),
            (Strings{"00000000-0000-0004-0004-000000000001 Status select_color 1 0",
                     "00000000-0000-0004-0004-000000000003 Type select_color 0 1",
                     "00000000-0000-0004-0004-000000000002 Priority select_color 0 2",
                     "00000000-0000-0004-0004-000000000004 Estimate (pts) number 0 3"}));
  // Unlike the edge definitions above, which have defaults such as true and 3, the node
  // definitions have none.
  EXPECT_EQ(count(conn, "SELECT count(*) FROM node_param_defs WHERE default_value IS NOT NULL"), 0);
}

// Checks the list itself without running it. Order matters because an option needs its definition
// and a definition needs its preset, while a fix-up has to find the row that it updates.
TEST_F(SchemaTest, SeedStatementsRunInTheirFixedOrder) {
  const auto& list = seed_statements();
  // The total equals the sum of the kinds below: 5 + 5 + 34 + 80 + 31 = 155.
  ASSERT_EQ(list.size(), 155u);
  // Sorts a statement by the table name found in its text. The names don't clash: a definition
  // insert contains preset_id but not presets, and an option insert contains param_def_id but not
  // _param_defs. Text that fits nothing becomes "?" and so breaks the map comparison.
  auto kind = [](const SeedStatement& s) {
    for (const char* k : {"presets", "app_settings", "_param_defs", "_param_options"})
      if (s.sql.starts_with("INSERT") && s.sql.find(k) != std::string::npos) return std::string(k);
    return std::string(s.sql.starts_with("UPDATE") ? "fix" : "?");
  };
  std::map<std::string, int> per_kind;
  for (const auto& s : list) ++per_kind[kind(s)];
  EXPECT_EQ(per_kind,
            (std::map<std::string, int>{
                {"presets", 5}, {"app_settings", 5}, {"_param_defs", 34}, {"_param_options", 80}, {"fix", 31}}));

  EXPECT_EQ(list[0].sql,
            "INSERT OR IGNORE INTO presets (id, name, is_builtin, created_at) VALUES "
            "(?1, 'Macro Economics', 1, '2024-01-01T00:00:00Z')");
  // The settings come straight after the first preset, so that the preset that active_preset_id
  // names is already there.
  EXPECT_EQ(list[1].sql, "INSERT OR IGNORE INTO app_settings (key, value) VALUES ('active_preset_id', ?1)");
  EXPECT_EQ(list[5].sql, "INSERT OR IGNORE INTO app_settings (key, value) VALUES ('api_token', '')");
  EXPECT_EQ(list[6].sql,
            "INSERT OR IGNORE INTO node_param_defs (id, preset_id, display_name, param_type, "
            "default_value, drives_color, sort_order) VALUES (?1, ?2, 'Domain', 'select_color', "
            "NULL, 1, 0)");
  // The fix-up follows its own insert. INSERT OR IGNORE leaves an existing row as it is, so an
  // older name is changed by this UPDATE alone.
  EXPECT_EQ(list[7].sql, "UPDATE node_param_defs SET display_name = ?1 WHERE id = ?2");
  EXPECT_EQ(list[8].sql,
            "INSERT OR IGNORE INTO node_param_options (id, param_def_id, value_slug, label, color, "
            "sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  // The parameters are variants, and std::get throws if the wrong type is held, so these two lines
  // check the type as well as the value.
  EXPECT_EQ(std::get<std::string>(list[8].params[0]), "00000000-0000-0005-0001-000000000001");
  EXPECT_EQ(std::get<std::int64_t>(list[8].params[5]), 0);
  // Places 8 to 15 leave room for the eight Domain options, and their fix-ups start after them at
  // 16.
  EXPECT_EQ(list[16].sql, "UPDATE node_param_options SET label = ?1 WHERE id = ?2");  // Domain option 4
  EXPECT_EQ(list[17].sql, "UPDATE node_param_options SET sort_order = ?1 WHERE id = ?2");

  // The Causation label fix-ups come right after its display-name fix-up, before its options.
  std::size_t causation = 0;
  // Parameterless statements are tested first, because they have no params[0] to compare. The
  // decltype wraps the id in the parameter's own variant type, so that both sides of the
  // comparison match.
  while (list[causation].params.empty() ||
         list[causation].params[0] != decltype(list[0].params[0]){std::string("00000000-0000-0006-0001-000000000001")})
    ++causation;
  EXPECT_TRUE(list[causation].sql.starts_with("INSERT OR IGNORE INTO edge_param_defs"));
  // From the insert at causation, the name fix-up is at +1, six label fix-ups fill +2 to +7 and
  // the first option insert is at +8. In a new database the label updates therefore match no rows;
  // they serve databases that already hold the options.
  EXPECT_EQ(list[causation + 1].sql, "UPDATE edge_param_defs SET display_name = ?1 WHERE id = ?2");
  for (std::size_t i = 2; i <= 7; ++i)
    EXPECT_EQ(list[causation + i].sql, "UPDATE edge_param_options SET label = ?1 WHERE id = ?2");
  EXPECT_TRUE(list[causation + 8].sql.starts_with("INSERT OR IGNORE INTO edge_param_options"));

  // Preset 4's insert is followed by its name fix-up; the options without colour bind five values.
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The text is tested first, so std::get is applied to the parameters of preset inserts and not
    // to statements whose first parameter may be missing or of another type.
    if (list[i].sql.starts_with("INSERT OR IGNORE INTO presets") &&
        std::get<std::string>(list[i].params[0]) == "00000000-0000-0000-0000-000000000004") {
      EXPECT_EQ(list[i + 1].sql, "UPDATE presets SET name = ?1 WHERE id = ?2");
    }
    // Such an insert writes NULL into the colour column directly, which leaves five values to bind
    // instead of the six of a coloured option.
    if (list[i].sql.ends_with("(?1, ?2, ?3, ?4, NULL, ?5)")) {
      EXPECT_EQ(list[i].params.size(), 5u);
    }
  }
}

// Running init again must leave the definitions and rows as they were, including a node added by
// the user, both on the open connection and on a new one to the same file.
TEST_F(SchemaTest, SecondRunChangesNothing) {
  init();
  ASSERT_TRUE(
      conn.exec("INSERT INTO nodes (id, title, date_added) VALUES ('n1', 'A', '2024-05-01T00:00:00Z')").has_value());
  std::string before = dump(conn);
  init();
  EXPECT_EQ(dump(conn), before);
  // The second connection reads the file itself, so this also shows that the first run's changes
  // were committed.
  Connection again = Connection::open(dir / "p.db").value();
  ASSERT_EQ(init_schema(again), Status{});
  EXPECT_EQ(dump(again), before);
}

// Changes a mix of built-in rows, runs init again and looks at which changes survive. Fields that
// a fix-up statement covers go back to the built-in value, other fields keep the user's value, and
// deleted built-in rows return.
TEST_F(SchemaTest, FixUpsRepairBuiltinsWhileUserChangesStay) {
  init();
  ASSERT_TRUE(
      conn.exec(
              "UPDATE node_param_defs SET display_name = 'Sector' WHERE id = '00000000-0000-0004-0000-000000000001';"
              "UPDATE node_param_defs SET display_name = 'Geography' WHERE id = '00000000-0000-0004-0001-000000000003';"
              "UPDATE node_param_options SET label = 'Markets', color = '#000000' "
              "  WHERE id = '00000000-0000-0005-0001-000000000004';"
              "UPDATE node_param_options SET color = '#111111' WHERE id = '00000000-0000-0005-0001-000000000001';"
              "UPDATE node_param_options SET sort_order = 0 WHERE id = '00000000-0000-0005-0001-000000000007';"
              "UPDATE presets SET name = 'Tracker' WHERE id = '00000000-0000-0000-0000-000000000004';"
              "UPDATE presets SET name = 'Economy' WHERE id = '00000000-0000-0000-0000-000000000001';"
              "UPDATE node_param_defs SET show_on_card_default = 0 WHERE id = '00000000-0000-0004-0002-000000000001';"
              "UPDATE app_settings SET value = '00000000-0000-0000-0000-000000000003' WHERE key = 'active_preset_id';"
              "DELETE FROM edge_param_options WHERE id = '00000000-0000-0007-0021-000000000003';"
              "DELETE FROM node_param_defs WHERE id = '00000000-0000-0004-0003-000000000001';"
              "DELETE FROM app_settings WHERE key = 'edge_routing_mode';")
          .has_value());
  init();
  // Reads a single text value; numeric columns in the cases below are joined with '' for that
  // reason.
  auto one = [&](const std::string& sql) { return conn.query_value<std::string>(sql).value(); };
  struct Case {
    const char* table;
    const char* columns;
    const char* where;
    const char* expected;
  };
  // Compare the first two cases: Domain has a name fix-up and is restored, while Geography has
  // none and stays. The third shows both in one row: the label returns to Financial, but the
  // colour #000000 is kept.
  const Case cases[] = {
      {"node_param_defs", "display_name", "id = '00000000-0000-0004-0000-000000000001'", "Domain"},
      {"node_param_defs", "display_name", "id = '00000000-0000-0004-0001-000000000003'", "Geography"},
      {"node_param_options", "label || ' ' || color", "id = '00000000-0000-0005-0001-000000000004'",
       "Financial #000000"},
      {"node_param_options", "color", "id = '00000000-0000-0005-0001-000000000001'", "#111111"},
      {"node_param_options", "sort_order || ''", "id = '00000000-0000-0005-0001-000000000007'", "7"},
      {"presets", "name", "id = '00000000-0000-0000-0000-000000000004'", "Project Tracker"},
      {"presets", "name", "id = '00000000-0000-0000-0000-000000000001'", "Economy"},
      {"node_param_defs", "show_on_card_default || ''", "id = '00000000-0000-0004-0002-000000000001'", "0"},
      {"app_settings", "value", "key = 'active_preset_id'", "00000000-0000-0000-0000-000000000003"},
      {"app_settings", "value", "key = 'edge_routing_mode'", "waypoints"},
      {"edge_param_options", "label", "id = '00000000-0000-0007-0021-000000000003'", "Neutral"},
      // A deleted built-in definition returns, but the once-only migration has already run.
      {"node_param_defs", "display_name || ' ' || show_on_card_default", "id = '00000000-0000-0004-0003-000000000001'",
       "Type 0"},
  };
  // Each case becomes one SELECT, and table and condition are printed on failure because the
  // expected values alone would not identify the case.
  for (const Case& c : cases)
    EXPECT_EQ(one(std::string("SELECT ") + c.columns + " FROM " + c.table + " WHERE " + c.where), c.expected)
        << c.table << " " << c.where;
  // The definition was deleted above and seeded again, and it must have its full set of six
  // options afterwards.
  EXPECT_EQ(count(conn,
                  "SELECT count(*) FROM node_param_options WHERE param_def_id = "
                  "'00000000-0000-0004-0003-000000000001'"),
            6);

  // A changed active preset was kept above, but a missing one gets the default again, since INSERT
  // OR IGNORE acts when the key is absent.
  ASSERT_TRUE(conn.exec("DELETE FROM app_settings WHERE key = 'active_preset_id'").has_value());
  init();
  EXPECT_EQ(one("SELECT value FROM app_settings WHERE key = 'active_preset_id'"), kMacroEconomicsPresetId);
}

// Labels and places of the Element Type options are corrected in an existing database, and an
// option that is missing is added.
TEST_F(SchemaTest, EarlierElementTypeWordingIsBroughtUpToDate) {
  init();
  // With 9 in every remaining row, the places 0 to 5 can come back only from an update for each
  // option. The deleted sixth option tests the insert path at the same time.
  ASSERT_TRUE(conn.exec("UPDATE node_param_options SET label = 'Old ' || label, sort_order = 9 "
                        "WHERE param_def_id = '00000000-0000-0004-0002-000000000001';"
                        "DELETE FROM node_param_options WHERE id = '00000000-0000-0005-0021-000000000006';")
                  .has_value());
  // One run has to both insert the missing option and update the others.
  init();
  EXPECT_EQ(texts(conn,
                  "SELECT label || ' ' || sort_order FROM node_param_options "
                  "WHERE param_def_id = '00000000-0000-0004-0002-000000000001' ORDER BY sort_order"),
            (Strings{"Auxiliary 0", "Stock 1", "Flow 2", "Source 3", "Sink 4", "Parameter 5"}));
}

// A database written by an earlier version: fewer columns, created_at on nodes, legacy columns.
constexpr const char* kLegacySchema = R"sql(
CREATE TABLE nodes (id TEXT PRIMARY KEY, title TEXT NOT NULL, description TEXT, event_date TEXT,
  date_added TEXT NOT NULL, x REAL NOT NULL DEFAULT 0, y REAL NOT NULL DEFAULT 0, color TEXT,
  created_at TEXT NOT NULL DEFAULT '', category TEXT, status TEXT);
CREATE TABLE edges (id TEXT PRIMARY KEY, source_id TEXT NOT NULL REFERENCES nodes(id) ON DELETE CASCADE,
  target_id TEXT NOT NULL REFERENCES nodes(id) ON DELETE CASCADE, notes TEXT, created_at TEXT NOT NULL);
CREATE TABLE presets (id TEXT PRIMARY KEY, name TEXT NOT NULL, is_builtin INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL);
CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE node_param_defs (id TEXT PRIMARY KEY, preset_id TEXT NOT NULL REFERENCES presets(id) ON DELETE CASCADE,
  display_name TEXT NOT NULL, param_type TEXT NOT NULL DEFAULT 'text', default_value TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0, drives_color INTEGER NOT NULL DEFAULT 0);
CREATE TABLE node_param_values (id TEXT PRIMARY KEY, node_id TEXT NOT NULL REFERENCES nodes(id) ON DELETE CASCADE,
  param_def_id TEXT NOT NULL REFERENCES node_param_defs(id) ON DELETE CASCADE, value TEXT,
  is_enabled INTEGER NOT NULL DEFAULT 1, UNIQUE(node_id, param_def_id));
CREATE TABLE regions (id TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT 'Region', x REAL NOT NULL DEFAULT 0,
  y REAL NOT NULL DEFAULT 0, width REAL NOT NULL DEFAULT 400, height REAL NOT NULL DEFAULT 300, color TEXT,
  created_at TEXT NOT NULL);
CREATE TABLE node_media (id TEXT PRIMARY KEY, node_id TEXT NOT NULL REFERENCES nodes(id) ON DELETE CASCADE,
  label TEXT NOT NULL DEFAULT '', src TEXT NOT NULL, src_type TEXT NOT NULL DEFAULT 'file',
  media_type TEXT NOT NULL DEFAULT 'image', sort_order INTEGER NOT NULL DEFAULT 0);
INSERT INTO presets VALUES ('00000000-0000-0000-0000-000000000001', 'Macro Economics', 1, '2024-01-01T00:00:00Z');
INSERT INTO node_param_defs VALUES ('00000000-0000-0004-0000-000000000001', '00000000-0000-0000-0000-000000000001',
  'Domain', 'select_color', NULL, 0, 1);
INSERT INTO nodes (id, title, date_added, created_at, category, status) VALUES
  ('a', 'A', 'd', 'c', 'economic', 'confirmed'),
  ('b', 'B', 'd', 'c', '', NULL),
  ('c', 'C', 'd', 'c', NULL, 'expected'),
  ('d', 'D', 'd', 'c', 'political', NULL);
INSERT INTO node_param_values (id, node_id, param_def_id, value) VALUES
  ('kept', 'd', '00000000-0000-0004-0000-000000000001', 'social');
INSERT INTO edges (id, source_id, target_id, notes, created_at) VALUES
  ('e1', 'a', 'b', 'because', 'c'), ('e2', 'a', 'c', NULL, 'c'), ('e3', 'b', 'c', 'ignored', 'c');
INSERT INTO regions (id, created_at) VALUES ('r1', 'c');
)sql";

// Runs init over tables in an old layout and follows the legacy values to their new places:
// category and status become parameter values, and notes become edge labels. Values already
// present in the new place win. A second run then shows which of these copies repeat.
TEST_F(SchemaTest, LegacyDatabaseIsMigrated) {
  // The old tables must exist before init, so that it meets them in place of the ones it would
  // create.
  ASSERT_TRUE(conn.exec(kLegacySchema).has_value());
  // e3's label is set by a later version's column, which the migration keeps.
  ASSERT_TRUE(conn.exec("ALTER TABLE edges ADD COLUMN label TEXT; UPDATE edges SET label = 'own' WHERE id = 'e3';")
                  .has_value());
  init();
  // created_at is dropped from nodes, while the other legacy columns stay and serve as the source
  // of the copies checked below.
  EXPECT_FALSE(column_exists(conn, "nodes", "created_at"));
  EXPECT_TRUE(column_exists(conn, "nodes", "category"));  // legacy columns stay in place
  EXPECT_TRUE(column_exists(conn, "edges", "notes"));
  // The nodes had none of these columns, so the defaults apply: the final 10 is render_markdown 1
  // followed by is_pinned 0.
  EXPECT_EQ(texts(conn, "SELECT kind || ' ' || tags || ' ' || render_markdown || is_pinned FROM nodes ORDER BY id"),
            (Strings{"standard [] 10", "standard [] 10", "standard [] 10", "standard [] 10"}));
  // The three zeros are the defaults for z_order, is_locked and is_minimized, columns that the old
  // regions table lacked.
  EXPECT_EQ(texts(conn, "SELECT id || ' ' || z_order || is_locked || is_minimized FROM regions"), (Strings{"r1 000"}));

  // Node a has both legacy values and gets two rows. Node b has an empty category and no status
  // and gets none, and c gets its status alone. For d the stored 'social' is kept over the
  // category 'political'. The last two digits are is_enabled and show_on_card, so the Domain
  // values are shown on the card and the Status values are not.
  EXPECT_EQ(texts(conn,
                  "SELECT v.node_id || ' ' || d.display_name || ' ' || v.value || ' ' || v.is_enabled || "
                  "v.show_on_card FROM node_param_values v JOIN node_param_defs d ON d.id = v.param_def_id "
                  "ORDER BY v.node_id, d.display_name"),
            (Strings{"a Domain economic 11", "a Status confirmed 10", "c Status expected 10", "d Domain social 11"}));
  // The three copied rows, two for a and one for c, get new ids of 32 lowercase hexadecimal
  // digits. The GLOB pattern matches an id with any other character, so NOT GLOB leaves those made
  // of these digits alone.
  EXPECT_EQ(count(conn,
                  "SELECT count(*) FROM node_param_values WHERE id != 'kept' AND length(id) = 32 AND "
                  "id = lower(id) AND id NOT GLOB '*[^0-9a-f]*'"),
            3);
  // e1 takes its notes as label, e2 has no notes to take, and e3 keeps its own label although it
  // has notes too.
  EXPECT_EQ(texts(conn, "SELECT id || '=' || coalesce(label, 'NULL') FROM edges ORDER BY id"),
            (Strings{"e1=because", "e2=NULL", "e3=own"}));
  // Both once-only steps must record themselves as done, or they would run again at the next open.
  EXPECT_EQ(count(conn, "SELECT count(*) FROM app_settings WHERE key LIKE 'migration_%' AND value = 'done'"), 2);

  // The copy repeats at every open, without the show-on-card flag once its marker is done.
  ASSERT_TRUE(conn.exec("INSERT INTO nodes (id, title, date_added, category) VALUES ('e', 'E', 'd', 'energy');"
                        "UPDATE edges SET label = NULL WHERE id = 'e1'")
                  .has_value());
  // Second run: the new node with a category tests the copy that repeats, and the cleared label of
  // e1 tests the one that does not.
  init();
  EXPECT_EQ(texts(conn, "SELECT value || ' ' || show_on_card FROM node_param_values WHERE node_id = 'e'"),
            (Strings{"energy 0"}));
  // Four values from the first run plus the one for node e: rows copied earlier are not copied
  // twice.
  EXPECT_EQ(count(conn, "SELECT count(*) FROM node_param_values"), 5);
  // The notes of e1 still hold 'because', yet the label stays NULL: the marker stops the copy, so
  // a label that the user clears does not return.
  EXPECT_EQ(texts(conn, "SELECT coalesce(label, 'NULL') FROM edges WHERE id = 'e1'"), (Strings{"NULL"}));
}

// A migration counts as finished only if its marker is exactly 'done'. With any of the variants
// tried here it runs again and writes the proper marker.
TEST_F(SchemaTest, MarkersCountOnlyWhenExactlyDone) {
  init();
  // The value row is added after the first init and leaves show_on_card unset, so a 1 in it later
  // can only come from the migration running again.
  ASSERT_TRUE(conn.exec("INSERT INTO nodes (id, title, date_added) VALUES ('n', 'N', 'd');"
                        "INSERT INTO node_param_values (id, node_id, param_def_id, value) VALUES "
                        "  ('v', 'n', '00000000-0000-0004-0000-000000000001', 'energy');"
                        "UPDATE app_settings SET value = 'Done' WHERE key = 'migration_show_on_card_v1';")
                  .has_value());
  init();
  // The Domain definition has show_on_card_default 1, and the repeated migration carries that over
  // to the value row.
  EXPECT_EQ(count(conn, "SELECT show_on_card FROM node_param_values WHERE id = 'v'"), 1);
  EXPECT_EQ(texts(conn, "SELECT value FROM app_settings WHERE key = 'migration_show_on_card_v1'"), (Strings{"done"}));

  // A trailing space and capitals both count as not done, which rules out a comparison that trims
  // or ignores case.
  for (const char* value : {"done ", "DONE"}) {
    ASSERT_TRUE(
        conn.execute("UPDATE app_settings SET value = ?1 WHERE key = 'migration_edge_label_v1'", value).has_value());
    // Called directly, so the step's own marker handling is tested apart from the rest of init.
    ASSERT_EQ(migrate_edge_labels(conn), Status{});
    EXPECT_EQ(texts(conn, "SELECT value FROM app_settings WHERE key = 'migration_edge_label_v1'"), (Strings{"done"}));
  }
  // Once done, a user's change of the flags is never touched again.
  ASSERT_TRUE(conn.exec("UPDATE node_param_values SET show_on_card = 0").has_value());
  // The marker now reads 'done', so init must leave the cleared flag at 0.
  init();
  EXPECT_EQ(count(conn, "SELECT show_on_card FROM node_param_values WHERE id = 'v'"), 0);
}

// An older nodes table with a row in it must reach the full set of columns, with defaults filled
// in for the row that is already there.
TEST_F(SchemaTest, ShortTablesGainTheirColumnsWithDefaults) {
  ASSERT_TRUE(conn.exec("CREATE TABLE nodes (id TEXT PRIMARY KEY, title TEXT NOT NULL, description TEXT, "
                        "event_date TEXT, date_added TEXT NOT NULL, x REAL NOT NULL DEFAULT 0, "
                        "y REAL NOT NULL DEFAULT 0, color TEXT);"
                        "INSERT INTO nodes (id, title, date_added) VALUES ('n', 'N', 'd');")
                  .has_value());
  init();
  // The row was stored before these columns existed, so its values come from the defaults given
  // when the columns were added.
  EXPECT_EQ(texts(conn, "SELECT kind || ' ' || tags || ' ' || show_thumbnail FROM nodes"), (Strings{"standard [] 1"}));
  // The table starts with eight columns, so init has to add thirteen to reach 21.
  EXPECT_EQ(count(conn, "SELECT count(*) FROM pragma_table_info('nodes')"), 21);
}

// Older files have no index on node_id in these three tables. The test checks the query plan as
// well as the result, since a query without the index would return the same rows.
TEST_F(SchemaTest, EarlierFilesGainTheNodeIdIndexesAndReadsByNodeUseThem) {
  // None of these tables has a UNIQUE constraint on node_id, so no automatic index could serve the
  // lookup in place of the new one.
  ASSERT_TRUE(conn.exec("CREATE TABLE nodes (id TEXT PRIMARY KEY, title TEXT NOT NULL, date_added TEXT NOT NULL);"
                        "CREATE TABLE node_links (id TEXT PRIMARY KEY, node_id TEXT NOT NULL, url TEXT NOT NULL);"
                        "CREATE TABLE node_media (id TEXT PRIMARY KEY, node_id TEXT NOT NULL, src TEXT NOT NULL);"
                        "CREATE TABLE node_param_values (id TEXT PRIMARY KEY, node_id TEXT NOT NULL, "
                        "param_def_id TEXT NOT NULL, value TEXT NOT NULL);"
                        "INSERT INTO nodes VALUES ('n', 'N', 'd'); INSERT INTO node_links VALUES ('l', 'n', 'u');")
                  .has_value());
  init();
  for (const char* table : {"node_links", "node_media", "node_param_values"}) {
    // EXPLAIN QUERY PLAN describes the query without running it; column 3 of its rows holds the
    // readable text of a step.
    const Strings steps =
        conn.query_rows(std::string("EXPLAIN QUERY PLAN SELECT * FROM ") + table + " WHERE node_id = 'n'",
                        [](const Statement& s) { return s.get<std::string>(3); })
            .value();
    std::string plan;
    // The steps are joined into one text, so the index may be named in any of them.
    for (const std::string& step : steps) plan += step;
    // The index name is built from the table name, for example idx_node_links_node_id.
    EXPECT_NE(plan.find(std::string("INDEX idx_") + table + "_node_id"), std::string::npos) << plan;
  }
  // The link stored before init is still found once the index is in place.
  EXPECT_EQ(texts(conn, "SELECT url FROM node_links WHERE node_id = 'n'"), (Strings{"u"}));
}

// An index that cannot be built over existing data must not keep the database from opening: init
// succeeds and goes on without it.
TEST_F(SchemaTest, DuplicateExternalIdsLeaveTheIndexOut) {
  // Both nodes have the external id 'x', so a unique index over that column cannot be created.
  ASSERT_TRUE(conn.exec("CREATE TABLE nodes (id TEXT PRIMARY KEY, title TEXT NOT NULL, date_added TEXT NOT NULL, "
                        "x REAL NOT NULL DEFAULT 0, y REAL NOT NULL DEFAULT 0, external_id TEXT);"
                        "INSERT INTO nodes (id, title, date_added, external_id) VALUES "
                        "('a', 'A', 'd', 'x'), ('b', 'B', 'd', 'x');")
                  .has_value());
  init();
  EXPECT_EQ(count(conn, "SELECT count(*) FROM sqlite_master WHERE name = 'idx_nodes_external_id'"), 0);
  // The edges table has no such duplicates and gets its index as usual, so the failure on nodes
  // does not end the later steps.
  EXPECT_EQ(count(conn, "SELECT count(*) FROM sqlite_master WHERE name = 'idx_edges_external_id'"), 1);
}

// Two databases that init cannot bring up to date. In both cases the engine's own message is
// passed on unchanged, and the comparison is with its full text.
TEST_F(SchemaTest, FailingStepsEndInitWithTheEngineError) {
  // presets without created_at: the column is not one that the additions bring, so seeding fails.
  ASSERT_TRUE(
      conn.exec("CREATE TABLE presets (id TEXT PRIMARY KEY, name TEXT NOT NULL, is_builtin INTEGER);").has_value());
  // The preset insert names created_at, which this table lacks, and OR IGNORE does not cover an
  // unknown column, so the statement fails.
  EXPECT_EQ(init_schema(conn).error(), "table presets has no column named created_at");
  // The count is the existing presets table plus the thirteen that init created before seeding
  // failed.
  EXPECT_EQ(count(conn, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 14);  // step 1 stays applied

  // A separate file is needed because the first database is already stopped by its presets table
  // and would not show the second error.
  test::TempDir other;
  Connection second = Connection::open(other / "q.db").value();
  ASSERT_TRUE(second
                  .exec("CREATE TABLE nodes (id TEXT PRIMARY KEY, title TEXT NOT NULL, date_added TEXT NOT NULL, "
                        "x REAL, y REAL, created_at TEXT); CREATE INDEX old_idx ON nodes(created_at);")
                  .has_value());
  // SQLite refuses to drop a column that an index still uses. The index is not one that init
  // knows, so the column cannot be removed.
  EXPECT_EQ(init_schema(second).error(), "error in index old_idx after drop column: no such column: created_at");
}

// Deletes a node and then a preset, and checks that dependent rows go with them while unrelated
// rows stay. This works because foreign keys are enforced on the connection; SQLite ignores them
// otherwise.
TEST_F(SchemaTest, CascadesFollowTheForeignKeys) {
  init();
  // The rows are laid out so that each delete has something to remove and something to leave: 'a'
  // has an edge, a link and a media row, while the two parameter values hang on 'bc' and 'c',
  // which the first delete does not touch.
  ASSERT_TRUE(
      conn.exec("INSERT INTO nodes (id, title, date_added) VALUES ('a', 'A', 'd'), ('b', 'B', 'd'), ('c', 'C', 'd');"
                "INSERT INTO edges (id, source_id, target_id, created_at) VALUES ('ab', 'a', 'b', 't'), ('bc', 'b', "
                "'c', 't');"
                "INSERT INTO edge_param_values (id, edge_id, param_def_id, value) VALUES "
                "  ('ev', 'bc', '00000000-0000-0006-0001-000000000001', 'hedge');"
                "INSERT INTO node_param_values (id, node_id, param_def_id, value) VALUES "
                "  ('nv', 'c', '00000000-0000-0004-0000-000000000001', 'energy');"
                "INSERT INTO node_links (id, node_id, url) VALUES ('l', 'a', 'u');"
                "INSERT INTO node_media (id, node_id, src) VALUES ('m', 'a', 's');"
                "INSERT INTO regions (id, created_at) VALUES ('r', 't');")
          .has_value());
  // Edge 'ab' goes because its source is gone; 'bc' links two nodes that remain.
  ASSERT_TRUE(conn.exec("DELETE FROM nodes WHERE id = 'a'").has_value());
  EXPECT_EQ(texts(conn, "SELECT id FROM edges"), (Strings{"bc"}));
  EXPECT_EQ(count(conn, "SELECT count(*) FROM node_links") + count(conn, "SELECT count(*) FROM node_media"), 0);
  // Node 'c' and edge 'bc' still exist, so their parameter values can disappear only through the
  // definitions, which belong to the deleted preset.
  ASSERT_TRUE(conn.exec("DELETE FROM presets WHERE id = '00000000-0000-0000-0000-000000000001'").has_value());
  EXPECT_EQ(
      count(conn, "SELECT count(*) FROM node_param_values") + count(conn, "SELECT count(*) FROM edge_param_values"), 0);
  // Of the 12 seeded node definitions, three belonged to this preset.
  EXPECT_EQ(count(conn, "SELECT count(*) FROM node_param_defs"), 9);
  // This goes two levels down: the preset takes its edge definitions with it, and these take 11 of
  // the 31 options, leaving 20.
  EXPECT_EQ(count(conn, "SELECT count(*) FROM edge_param_options"), 31 - 11);
  // The region depends on neither the node nor the preset and is left alone.
  EXPECT_EQ(count(conn, "SELECT count(*) FROM regions"), 1);
}

}  // namespace
}  // namespace tes::db
