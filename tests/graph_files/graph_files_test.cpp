// Saving, opening and importing graph files through the commands, on real tab databases.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/recent_projects.hpp"
#include "app/tabs.hpp"
#include "commands/graph_export.hpp"
#include "commands/graph_import.hpp"
#include "commands/graph_open.hpp"
#include "commands/nodes.hpp"
#include "commands/param_options.hpp"
#include "commands/settings_loader.hpp"
#include "commands/tabs.hpp"
#include "db/sqlite.hpp"
#include "records/field_table.hpp"
#include "records/graph_export.hpp"
#include "records/graph_settings.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "records/preset.hpp"
#include "support/temp_dir.hpp"
#include "tabs/tabs_fixture.hpp"
#include "util/result.hpp"

namespace tes {
namespace {

// The id of a built-in preset, with which the tests create their tabs. It is no version 4 UUID, so
// without_import_made_parts leaves it readable.
constexpr const char* kFirstBuiltin = "00000000-0000-0000-0000-000000000001";

// Goes from this source file up to the tests folder and down into fixtures, so the source tree has
// to be there when the tests run.
std::filesystem::path fixture_path() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "graph.tessarin";
}

// The file's text without its export time, and with what an import makes afresh masked: the
// ids of a new preset, its definitions and options and of parameter values (random UUIDs),
// and the creation time of regions (the import's time).
std::string without_import_made_parts(const std::string& text) {
  std::string out = std::regex_replace(text, std::regex("\n  \"exportedAt\": \"[^\"]*\","), "");
  // Matches version 4 UUIDs only: the third group must begin with 4 and the fourth with 8, 9, a or
  // b. Fixed ids such as "n-1" stay in the text, so a change to one of them still makes a
  // comparison fail.
  out = std::regex_replace(out, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"),
                           "<uuid>");
  return std::regex_replace(out, std::regex("\"createdAt\": \"[^\"]*\""), "\"createdAt\": \"<time>\"");
}

// Every test starts with one active tab named "Start". Tests change its database directly through
// active() or by way of the commands, and then check the tab state, the sent events and the files
// in dir.
class GraphFiles : public test::TabsFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(create_tab(shared, events, "Start", kFirstBuiltin)); }
  // Looks the connection up on each call, so after a tab is opened or switched to, the same
  // expression means another database. A reference kept across such a change would still mean the
  // earlier tab's.
  db::Connection& active() { return *active_connection(state()).value(); }
  // The table name is joined into the SQL because a bound parameter cannot stand for a name; pass
  // fixed names only.
  std::int64_t count(const std::string& table) {
    return active().query_value<std::int64_t>("SELECT count(*) FROM " + table).value();
  }
  // Asks through get_tabs, as a caller of the command would. Tests that want the stored flag
  // itself read state().tabs instead.
  bool active_dirty() {
    const auto tabs = get_tabs(shared).value();
    for (const auto& tab : tabs)
      if (tab.is_active) return tab.dirty;
    throw std::runtime_error("no active tab");
  }
  // Counts the database files directly in the folder, each comparison adding 0 or 1. Compared
  // before and after a failed open, it shows whether a database was left behind.
  std::size_t db_files() {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) n += entry.path().extension() == ".db";
    return n;
  }
};

TEST_F(GraphFiles, SaveOpenSaveGivesTheSameFileButForTheExportTime) {
  ASSERT_EQ(import_graph_export(active(), decode_graph_export_json(test::read_file(fixture_path())).value()), Status{});
  // The folder "maps" does not exist yet; the save has to create it.
  const std::string first = (dir / "maps" / "first.tessarin").string();
  EXPECT_EQ(save_graph_to_path(shared, first).value(), first);
  const std::string text = test::read_file(first);
  EXPECT_TRUE(text.starts_with("{\n  \"version\": 10,\n  \"exportedAt\": \""));
  EXPECT_TRUE(text.ends_with("\n}"));

  // Drops the events of the set-up, so that the count below covers the opening alone.
  events.sent.clear();
  TabList opened = open_path_as_tab(shared, events, first).value();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].name, "first");
  EXPECT_EQ(opened[1].save_path, first);
  EXPECT_TRUE(opened[1].is_active);
  EXPECT_FALSE(opened[1].dirty);
  ASSERT_EQ(events.sent.size(), 1u);
  // The event carries the same list that the command returned.
  EXPECT_EQ(events.sent[0].second, records::to_text(opened));
  EXPECT_FALSE(active_dirty());  // its saved hash is that of the imported graph

  // By now the opened tab is the active one, so this saves what the import wrote into the new
  // database, not the graph of the first tab.
  const std::string second = (dir / "second.tessarin").string();
  ASSERT_TRUE(save_graph_to_path(shared, second));
  EXPECT_EQ(without_import_made_parts(test::read_file(second)), without_import_made_parts(text));
  // The save to second.tessarin came later, yet the opened file is still in front: saving does not
  // put a path there.
  EXPECT_EQ(load_recent_projects(dir.path()).front(), (RecentProject{"first", first}));
}

TEST_F(GraphFiles, TheDirtyFlagFollowsTheContent) {
  const std::string path = (dir / "map.tessarin").string();
  ASSERT_TRUE(save_graph_to_path(shared, path));
  EXPECT_FALSE(active_dirty());

  TesNode node = create_node(shared, CreateNodeInput{.title = "A", .x = 1, .y = 2}).value();
  EXPECT_TRUE(active_dirty());
  // Dirty means that the content differs from the saved content, not that an edit took place, so
  // undoing the edit by hand clears the flag.
  ASSERT_TRUE(delete_node(shared, node.id));
  EXPECT_FALSE(active_dirty());  // back to what was saved

  GraphSettings settings = load_graph_settings(active()).value();
  const NodeParamOption& option = settings.param_defs.at(0).options.at(0);
  // Parameter definitions and their options belong to the saved content too, so renaming an option
  // counts as a change although no node is touched.
  ASSERT_TRUE(update_param_option(shared, {option.id, option.label + " (renamed)", option.color}));
  EXPECT_TRUE(active_dirty());
  ASSERT_TRUE(save_graph_to_path(shared, path));
  // Read from the state before get_tabs is called, which shows that the save itself cleared the
  // stored flag.
  EXPECT_FALSE(state().tabs.at(state().active_tab_id).dirty);
  EXPECT_FALSE(active_dirty());
}

TEST_F(GraphFiles, TheSavedTabIsTheOneNotedAtTheStart) {
  const std::string saved = state().active_tab_id;
  // Both tabs are made dirty, so that a flag cleared on the wrong one would show.
  ASSERT_TRUE(set_tab_dirty(shared, saved, true));
  ASSERT_TRUE(create_tab(shared, events, "Now active", kFirstBuiltin));
  const std::string now_active = state().active_tab_id;
  ASSERT_TRUE(set_tab_dirty(shared, now_active, true));
  const auto active_hash = state().tabs.at(now_active).saved_hash;

  // 42 is no hash of a real graph; it only has to be recognizable in the tab that was named.
  mark_tab_saved(state(), saved, 42);  // the active tab moved while the file was written
  EXPECT_EQ(state().tabs.at(saved).saved_hash, 42u);
  EXPECT_FALSE(state().tabs.at(saved).dirty);
  EXPECT_EQ(state().tabs.at(now_active).saved_hash, active_hash);
  EXPECT_TRUE(state().tabs.at(now_active).dirty);
  // An id that is no longer open is passed over: the count of 2 shows that no entry is made for
  // it.
  mark_tab_saved(state(), "closed-meanwhile", 7);
  EXPECT_EQ(state().tabs.size(), 2u);
}

TEST_F(GraphFiles, AFailedSaveLeavesTheTabAndTheFile) {
  const std::string path = (dir / "map.tessarin").string();
  ASSERT_TRUE(save_graph_to_path(shared, path));
  const std::string saved = test::read_file(path);
  ASSERT_TRUE(create_node(shared, CreateNodeInput{.title = "Unsaved", .x = 0, .y = 0}));
  ASSERT_TRUE(active_dirty());
  // A copy of the hash of the last good save. A failed save must keep it, or unsaved work would
  // pass for saved.
  const auto before = state().tabs.at(state().active_tab_id).saved_hash;

  // A folder with the target's name makes the final write fail, after the graph itself could be
  // read.
  std::filesystem::create_directory(dir / "folder.tessarin");
  EXPECT_EQ(save_graph_to_path(shared, (dir / "folder.tessarin").string()).error(), "Is a directory (os error 21)");
  EXPECT_EQ(state().tabs.at(state().active_tab_id).saved_hash, before);
  EXPECT_TRUE(state().tabs.at(state().active_tab_id).dirty);
  EXPECT_EQ(test::read_file(path), saved);

  // Closing the only tab leaves none active, which the commands below have to answer with an
  // error.
  ASSERT_TRUE(close_tab(shared, events, state().active_tab_id, false));
  EXPECT_EQ(save_graph_to_path(shared, (dir / "new" / "x.tessarin").string()).error(), "No active tab");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "new"));  // folders come first
  EXPECT_EQ(get_all_nodes(shared).error(), "No active tab");
  EXPECT_EQ(new_graph(shared).error(), "No active tab");
}

TEST_F(GraphFiles, UnreadableFilesAddNoTab) {
  const std::size_t files_before = db_files();
  struct Case {
    const char* name;
    std::string content;
    std::string error;
  };
  // The version cases change nothing but the version number in a good document, so the number
  // alone is the reason for the refusal. In "not a graph" the n could begin null, so the parser
  // first objects to the o in column 2.
  std::string v10 = test::read_file(fixture_path());
  // Also a file refused only after its database was made leaves none behind.
  const std::vector<Case> cases = {
      {"v2", std::regex_replace(v10, std::regex("\"version\": 10"), "\"version\": 2"),
       "Unsupported file version: 2. Expected version 3\u201310."},
      {"v11", std::regex_replace(v10, std::regex("\"version\": 10"), "\"version\": 11"),
       "Unsupported file version: 11. Expected version 3\u201310."},
      {"text", "not a graph", "expected ident at line 1 column 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / (std::string(c.name) + ".tessarin")).string();
    test::write_file(path, c.content);
    events.sent.clear();
    auto opened = open_path_as_tab(shared, events, path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.error);
    EXPECT_EQ(state().tabs.size(), 1u);
    EXPECT_TRUE(events.sent.empty());
    // The count is the same as before the first case, so no refused file leaves a database behind,
    // whether it fails early or late.
    EXPECT_EQ(db_files(), files_before);
  }
  EXPECT_EQ(open_path_as_tab(shared, events, (dir / "none.tessarin").string()).error(),
            "No such file or directory (os error 2)");
  // The system would read only the part before a NUL byte: here a valid graph file.
  const std::string valid = (dir / "valid.tessarin").string();
  test::write_file(valid, v10);
  EXPECT_EQ(open_path_as_tab(shared, events, valid + std::string(1, '\0') + "x").error(),
            "Invalid argument (os error 22)");
  EXPECT_EQ(state().tabs.size(), 1u);
  // Only a successful open may enter the recent projects; none of the failures above did.
  EXPECT_TRUE(load_recent_projects(dir.path()).empty());
}

TEST_F(GraphFiles, AFileThatIsOpenOnlyActivatesItsTab) {
  const std::string start = state().active_tab_id;
  const std::string path = (dir / "map.tessarin").string();
  ASSERT_TRUE(save_graph_to_path(shared, path));
  // Gives the start tab the path by which the later open has to find it.
  ASSERT_TRUE(set_tab_save_path(shared, events, start, path));
  ASSERT_TRUE(create_tab(shared, events, "Other", kFirstBuiltin));
  // This text is no graph, so the open below would fail if it read the file again instead of
  // activating the tab.
  test::write_file(path, "changed on disk, not read");
  // The folder has to exist, since the system resolves "sub/.." through it.
  std::filesystem::create_directory(dir / "sub");

  events.sent.clear();
  // The text differs from the save path but leads to the same file, so comparing the strings alone
  // would open a second tab.
  TabList list = open_path_as_tab(shared, events, (dir / "sub" / ".." / "map.tessarin").string()).value();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(state().active_tab_id, start);
  EXPECT_EQ(list[0].name, "Start");  // name and save path stay
  EXPECT_EQ(list[0].save_path, path);
  ASSERT_EQ(events.sent.size(), 1u);
  // The recent entry keeps the path as it was given, with "sub/.." in it.
  EXPECT_EQ(load_recent_projects(dir.path()).front().path, (dir / "sub" / ".." / "map.tessarin").string());

  // A file that is gone matches an equal save path text only.
  std::filesystem::remove(path);
  // Moves to the other tab first, as otherwise the start tab would be active already and the check
  // would show nothing.
  ASSERT_TRUE(switch_tab(shared, events, list[1].id));
  ASSERT_TRUE(open_path_as_tab(shared, events, path));
  EXPECT_EQ(state().active_tab_id, start);
}

TEST(TabNameFromPath, IsTheFileStem) {
  // Only the last extension goes, so "plan.final.json" gives "plan.final", and a name that is only
  // a dot and letters has no extension to lose. Paths that end in no usable name, among them "..",
  // fall back to "Project".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/maps/My Map.tessarin", "My Map"},
      {"/maps/plan.final.json", "plan.final"},
      {"/maps/.tessarin", ".tessarin"},
      {"relative", "relative"},
      {"/maps/", "Project"},
      {"", "Project"},
      {"/maps/..", "Project"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(tab_name_from_path(path), name) << path;
}

TEST_F(GraphFiles, ImportMatchesABuiltinPresetOnlyWhenItHoldsEveryDefinition) {
  GraphExport doc = build_graph_export(active()).value();  // the built-in preset's own settings
  const std::int64_t presets = count("presets");
  const NodeParamDef def = doc.settings.param_defs.at(0);
  TesNode node{.id = "n1", .title = "N", .date_added = "2025-01-01T00:00:00+00:00", .kind = "standard"};
  // The value points to a definition of the built-in preset, and its id "pv-old" serves to show
  // below that value ids are not taken over from the document.
  node.param_values.push_back({"pv-old", "n1", def.id, "x", true, false});
  doc.nodes.push_back(node);

  ASSERT_EQ(import_graph_export(active(), doc), Status{});
  EXPECT_EQ(count("presets"), presets);  // no preset created
  // The definition id is unchanged, so the value hangs on the built-in preset's own definition and
  // not on a copy.
  EXPECT_EQ(active().query_value<std::string>("SELECT param_def_id FROM node_param_values").value(), def.id);
  EXPECT_NE(active().query_value<std::string>("SELECT id FROM node_param_values").value(), "pv-old");

  // A definition the built-in preset lacks: a new preset keeps every value.
  NodeParamDef extra = def;
  extra.id = "doc-extra";
  extra.display_name = "Not built in";
  doc.settings.param_defs.push_back(extra);
  doc.nodes[0].param_values.push_back({"pv-2", "n1", "doc-extra", "y", true, true});
  ASSERT_EQ(import_graph_export(active(), doc), Status{});
  EXPECT_EQ(count("presets"), presets + 1);
  // The two values of this document and not three: an import replaces the earlier graph instead of
  // adding to it.
  EXPECT_EQ(count("node_param_values"), 2);
  GraphSettings settings = load_graph_settings(active()).value();
  // The graph now uses the new preset, which has the document's definitions, the extra one
  // included, and the document's preset name. The built-in one is left as it was.
  EXPECT_NE(settings.active_preset_id, kFirstBuiltin);
  EXPECT_EQ(settings.param_defs.size(), doc.settings.param_defs.size());
  EXPECT_EQ(build_graph_export(active()).value().settings.preset_name, doc.settings.preset_name);
}

TEST_F(GraphFiles, AFailedImportKeepsThePreviousGraph) {
  GraphExport doc = decode_graph_export_json(test::read_file(fixture_path())).value();
  ASSERT_EQ(import_graph_export(active(), doc), Status{});
  // Stored directly in the database rather than by an import, so the value "kept" can only survive
  // if no later import overwrites it.
  ASSERT_TRUE(active().execute("INSERT OR REPLACE INTO app_settings (key, value) VALUES ('canvas_bookmarks', 'kept')"));
  const std::uint64_t before = current_graph_hash(active()).value();
  const std::int64_t presets = count("presets");

  // A failure in each kind of row statement: the graph, presets and settings stay, and the
  // row statements kept for reuse serve the next import.
  struct Breakage {
    const char* name;
    // A plain function pointer is enough since the lambdas below capture nothing; each one changes
    // only the document it is given.
    void (*apply)(GraphExport&);
    const char* error;
  };
  const std::vector<Breakage> breakages = {
      {"edge to a missing node", [](GraphExport& g) { g.edges.at(0).target_id = "missing-node"; },
       "FOREIGN KEY constraint failed"},
      {"node id twice", [](GraphExport& g) { g.nodes.push_back(g.nodes.at(1)); }, "UNIQUE constraint failed: nodes.id"},
      {"link id twice", [](GraphExport& g) { g.nodes.at(1).links.push_back(g.nodes.at(0).links.at(0)); },
       "UNIQUE constraint failed: node_links.id"},
      {"two values of one definition",
       [](GraphExport& g) { g.nodes.at(0).param_values.push_back(g.nodes.at(0).param_values.at(0)); },
       "UNIQUE constraint failed: node_param_values.node_id, node_param_values.param_def_id"},
      {"region id twice", [](GraphExport& g) { g.regions.push_back(g.regions.at(0)); },
       "UNIQUE constraint failed: regions.id"},
  };
  for (const Breakage& b : breakages) {
    SCOPED_TRACE(b.name);
    // A fresh copy for each case, so the breakages do not add up and each error comes from its own
    // cause.
    GraphExport broken = doc;
    b.apply(broken);
    EXPECT_EQ(import_graph_export(active(), broken).error(), b.error);
    // The hash stands for the whole graph content: an import stopped halfway, after old rows were
    // deleted or new ones written, would change it.
    EXPECT_EQ(current_graph_hash(active()).value(), before);
    EXPECT_EQ(count("presets"), presets);
    // A transaction left open would make the next import work inside it, and its changes could be
    // lost or kept with the wrong ones.
    EXPECT_FALSE(active().in_transaction());
  }

  GraphExport broken = doc;
  broken.bookmarks.reset();  // valid, without bookmarks
  // Succeeds on the same connection right after the failures, which shows that the reused
  // statements still work. Absent bookmarks leave the stored setting alone instead of clearing it.
  ASSERT_EQ(import_graph_export(active(), broken), Status{});
  EXPECT_EQ(read_export_setting(active(), "canvas_bookmarks"), "kept");
  for (const char* table : {"edges", "regions"})
    EXPECT_EQ(active()
                  .query_value<std::int64_t>(std::string("SELECT count(*) FROM ") + table +
                                             " WHERE created_at = '2025-03-01T09:30:00.250+00:00'")
                  .value(),
              0)
        << table;  // creation times are the import's
}

TEST_F(GraphFiles, NewGraphEmptiesTheGraphOnly) {
  ASSERT_EQ(import_graph_export(active(), decode_graph_export_json(test::read_file(fixture_path())).value()), Status{});
  // A setting that is not part of the preset, so both kinds are checked for surviving the new
  // graph.
  ASSERT_TRUE(active().execute("INSERT OR REPLACE INTO app_settings (key, value) VALUES ('graph_notes', 'n')"));
  const GraphSettings settings = load_graph_settings(active()).value();
  ASSERT_EQ(new_graph(shared), Status{});
  for (const char* table : {"nodes", "edges", "regions", "node_links", "node_param_values"})
    EXPECT_EQ(count(table), 0) << table;
  EXPECT_EQ(load_graph_settings(active()).value(), settings);
  EXPECT_EQ(read_export_setting(active(), "graph_notes"), "n");
}

}  // namespace
}  // namespace tes

namespace tes {
namespace {

TEST_F(GraphFiles, ATabsSavedHashIsItsGraphsContentHash) {
  // The hash that opening a tab (at start-up too) records: that of the graph export.
  EXPECT_EQ(graph_hash_of(active()), current_graph_hash(active()).value());
  EXPECT_EQ(state().tabs.at(state().active_tab_id).saved_hash, current_graph_hash(active()).value());
  auto bare = db::Connection::open(dir / "bare.db").value();  // no schema: no export, no hash
  // The same failure has two forms: graph_hash_of turns it into an absent value, while
  // current_graph_hash passes on the database's text.
  EXPECT_EQ(graph_hash_of(bare), std::nullopt);
  EXPECT_EQ(current_graph_hash(bare).error(), "no such table: app_settings");
}

}  // namespace
}  // namespace tes

namespace tes {
namespace {

// The document written row by row is the compact text of the built document, byte for byte:
// every field kind, records without sub-rows after records with them, unreadable rows
// between readable ones, and the same error where a table cannot be read.
TEST_F(GraphFiles, TheDocumentWrittenRowByRowIsTheBuiltDocumentsText) {
  // Appends to a string that was used and cleared before, as a caller that reuses its buffer
  // would. Leftovers of the earlier text would show in the comparison.
  const auto written_of = [](db::Connection& conn) {
    std::string text = "room of an earlier answer";
    text.clear();
    Status written = append_graph_export(conn, text);
    return written ? Result<std::string>(text) : fail(written.error());
  };
  // The two documents are made at different moments, so the export time is copied from the written
  // text into the built one before the two are compared. Needs a successful written result, which
  // the loop below makes sure of.
  const auto built_of = [](db::Connection& conn, const Result<std::string>& written) -> Result<std::string> {
    GraphExport graph = TRY(build_graph_export(conn));
    // 14 is the length of the searched text: 10 letters, three quotes and the colon. The position
    // is thus the first character of the time, which runs up to the next quote.
    const std::size_t at = written->find(R"("exportedAt":")") + 14;
    graph.exported_at = written->substr(at, written->find('"', at) - at);
    return records::to_text(graph);
  };
  // Imports a valid document first and spoils three rows afterwards by SQL, because the records
  // hold text and could not carry a blob through the import.
  const auto import_with_unreadable_rows = [this] {
    GraphExport doc = decode_graph_export_json(test::read_file(fixture_path())).value();
    TesNode late = doc.nodes[1], bad = doc.nodes[0];
    late.id = "n-4";
    late.date_added = "2025-02-28T17:00:00+00:00";
    bad.id = "n-3";
    bad.external_id = "ext-18";
    bad.date_added = "2025-02-28T17:04:30+00:00";
    // The node is a copy, and link ids have to be unique across nodes; kept as they are, they
    // would make the import fail before any row could be spoiled.
    for (auto& link : bad.links) link.id += "-bad";
    for (auto& media : bad.media) media.id += "-bad";
    doc.nodes.push_back(late);
    doc.nodes.push_back(bad);
    // The added edges join n-1, n-2 and n-4 but never n-3, so no edge hangs on the node that
    // becomes unreadable.
    doc.edges.push_back({.id = "e-2", .source_id = "n-2", .target_id = "n-1"});
    doc.edges.push_back({.id = "e-3", .source_id = "n-4", .target_id = "n-1"});
    doc.edges.push_back({.id = "e-4", .source_id = "n-1", .target_id = "n-4"});
    doc.regions.push_back(doc.regions[0]);
    doc.regions.back().id = "r-2";
    ASSERT_EQ(import_graph_export(active(), doc), Status{});
    // SQLite keeps a blob as a blob even in a text column, so these rows exist but cannot be read
    // as text. One row each of nodes, edges and regions is hit.
    ASSERT_EQ(active().exec("UPDATE nodes SET title = x'00ff' WHERE id = 'n-3';"
                            "UPDATE edges SET label = x'00' WHERE id = 'e-3';"
                            "UPDATE regions SET title = x'00' WHERE id = 'r-2';"),
              Status{});
  };
  // The cases run in this order on one database, each on what the one before left. The dropped
  // table has to come last, since exports fail from then on.
  struct Case {
    const char* name;
    std::function<void()> setup;
  } cases[] = {
      {"empty graph", [] {}},
      {"every field kind",
       [&] {
         ASSERT_EQ(import_graph_export(active(), decode_graph_export_json(test::read_file(fixture_path())).value()),
                   Status{});
       }},
      {"unreadable rows between readable ones", import_with_unreadable_rows},
      {"a sub-table that cannot be read", [this] { ASSERT_TRUE(active().exec("DROP TABLE node_media")); }},
  };
  for (const auto& c : cases) {
    // A failed ASSERT inside a setup returns from that lambda only, so the loop goes on and the
    // comparison still runs.
    c.setup();
    auto written = written_of(active());
    auto built = build_graph_export(active());
    // Both ways have to succeed or fail together; checking this first also lets the code below
    // read written without a further test.
    ASSERT_EQ(written.has_value(), built.has_value()) << c.name;
    if (!built) {
      EXPECT_EQ(written.error(), built.error()) << c.name;
      continue;
    }
    EXPECT_EQ(*written, built_of(active(), written).value()) << c.name;
    // Unreadable rows are left out rather than failing the export. The ids are searched with their
    // quotes, so only a whole JSON string matches; in the cases without such rows the check holds
    // by itself.
    for (const char* id : {R"("n-3")", R"("e-3")", R"("r-2")"}) EXPECT_EQ(written->find(id), std::string::npos) << id;
  }
}

}  // namespace
}  // namespace tes
