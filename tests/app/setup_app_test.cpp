/*
 * Runs the application's start on a temp data folder and checks what it leaves in memory and on
 * disk. The fixture points XDG_DATA_HOME at that folder; setup() then runs setup_app into fresh
 * ManagedStates, and state() reaches the AppState it made. What a test wants the start to find,
 * such as tabs.json, databases or a blocked folder, must be in place before setup() is called. A
 * second setup() in the same test stands for the next start on the same files.
 */
#include "startup/setup_app.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/data_folder.hpp"
#include "app/event_sink.hpp"
#include "app/start_hashes.hpp"
#include "app/tabs.hpp"
#include "app/tabs_file.hpp"
#include "commands/graph_export.hpp"
#include "commands/graph_import.hpp"
#include "db/schema.hpp"
#include "db/sqlite.hpp"
#include "records/graph_export.hpp"
#include "startup/run.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"
#include "util/result.hpp"

namespace tes {
namespace {

using test::read_file;
using test::write_file;

// Drops the events of the start, as these tests look at state and files alone.
class NoEvents final : public EventSink {
 public:
  void emit(std::string_view, std::string) override {}
};

// setup_app on a data folder of its own, with the local API on a port the system picks.
class SetupApp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so the old value is kept for TearDown. No
    // value means the variable was unset, which is not the same as empty and is restored by
    // unsetting it.
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    data_ = dir_.path() / "com.tessarin.dev";
    projects_ = data_ / "projects";
    std::filesystem::create_directories(projects_);
    write_file(projects_ / "api_config.json", "{\n  \"enabled\": false,\n  \"token\": \"\",\n  \"port\": 0\n}");
  }
  void TearDown() override {
    if (old_) setenv("XDG_DATA_HOME", old_->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  Status setup() {
    // Fresh states end the previous run first, stopping its hash thread, so two runs never work on
    // the same files at once.
    states_ = ManagedStates{};
    testing::internal::CaptureStderr();
    auto result = setup_app(AppHandle{events_, states_});
    // Ends the capture so that the next setup() can begin one; the text itself is not used.
    testing::internal::GetCapturedStderr();
    return result;
  }
  // Needs a setup() that succeeded, since app_state can be null after a failed one. The lock is
  // released on return, so a test that has to hold it takes its own guard, and the next setup()
  // makes the reference invalid.
  AppState& state() { return *states_.app_state->lock(); }
  // Reads through a connection of its own, so it sees what is committed in the file, not what the
  // tab holds. A failed query gives -1, which no count can equal.
  std::int64_t count(const std::string& id, const char* sql) {
    auto conn = db::Connection::open(projects_ / (id + ".db"));
    EXPECT_TRUE(conn) << conn.error();
    return conn->query_value<std::int64_t>(sql).value_or(-1);
  }

  test::TempDir dir_;
  std::optional<std::string> old_;
  std::filesystem::path data_, projects_;
  NoEvents events_;
  // As the last member it is destroyed first, while the event sink handed to the start and the
  // folder with the databases still exist.
  ManagedStates states_;
};

TEST_F(SetupApp, FirstStartMakesOneProjectTab) {
  ASSERT_TRUE(setup());
  auto& s = state();
  ASSERT_EQ(s.tabs.size(), 1u);
  auto& [id, tab] = *s.tabs.begin();
  // The id has the form of a random UUID, version 4: the third group starts with 4 and the fourth
  // with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(s.active_tab_id, id);
  EXPECT_EQ(tab.name, "Project 1");
  EXPECT_EQ(tab.order, 0u);
  EXPECT_FALSE(tab.dirty);
  EXPECT_EQ(s.projects_dir, projects_);
  EXPECT_EQ(read_file(projects_ / "tabs.json"),
            "{\n  \"activeTabId\": \"" + id + "\",\n  \"tabs\": [\n    {\n      \"id\": \"" + id +
                "\",\n      \"name\": \"Project 1\",\n      \"savePath\": null,\n      \"order\": 0\n    }\n  ]\n}");
  // A new database is seeded with five presets, so this count shows that the schema was set up in
  // the file.
  EXPECT_EQ(count(id, "SELECT count(*) FROM presets"), 5);
  EXPECT_TRUE(std::filesystem::is_directory(data_ / "logs"));
  // The session slot is registered empty.
  ASSERT_TRUE(states_.session_slot);
  EXPECT_FALSE(*states_.session_slot->lock());
}

TEST_F(SetupApp, FailedFirstStartLeavesNoFilesBehind) {
  {
    // 4096 bytes leave room for small files but not for a database with its tables, so the start
    // cannot finish its first tab.
    test::FileSizeLimit full(4096);
    ASSERT_FALSE(setup());
  }
  std::vector<std::string> left;
  for (auto& entry : std::filesystem::directory_iterator(projects_)) left.push_back(entry.path().filename());
  // Just the file written by SetUp remains: a leftover database or tab list would keep the next
  // start from being a first start.
  EXPECT_EQ(left, std::vector<std::string>{"api_config.json"});
  ASSERT_TRUE(setup());  // with room again the next start makes its first tab
  EXPECT_EQ(state().tabs.size(), 1u);
}

TEST_F(SetupApp, NarrowsAnOpenDataFolderToItsOwner) {
  // The folder exists already, so giving the mode to newly made folders is not enough; the start
  // has to change this one.
  ASSERT_EQ(::chmod(data_.c_str(), 0755), 0);
  ASSERT_TRUE(setup());
  struct stat st{};
  ASSERT_EQ(::stat(data_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CreateFolders, MakesMissingParentsWithTheModeAndRefusesAFile) {
  test::TempDir dir;
  auto deep = dir.path() / "a" / "b" / "c";
  ASSERT_TRUE(create_folders(deep, 0700));
  // Parents are checked too, because a mode applied to the last folder alone would leave a and b
  // with whatever the umask allows.
  for (auto p : {dir.path() / "a", dir.path() / "a" / "b", deep}) {
    struct stat st{};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  EXPECT_TRUE(create_folders(deep, 0700));  // already there
  write_file(dir.path() / "file", "x");
  // The error tells where the file stands: as a parent of the wanted folder it is number 20, in
  // the place of the folder itself number 17.
  EXPECT_EQ(create_folders(dir.path() / "file" / "sub").error(), "Not a directory (os error 20)");
  EXPECT_EQ(create_folders(dir.path() / "file").error(), "File exists (os error 17)");
}

TEST_F(SetupApp, FirstStartCopiesTheLegacyDatabaseWithItsWriteAheadLog) {
  // A legacy database whose last commit is still only in its -wal file.
  auto legacy = data_ / "tessarin.db";
  // The writer stays open through the start: closing the last connection would move the log into
  // the database and delete the -wal file, and the case would be lost.
  auto writer = db::Connection::open(legacy);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(
      writer->exec("PRAGMA wal_autocheckpoint=0; CREATE TABLE legacy_marks(v TEXT);"
                   "INSERT INTO legacy_marks VALUES ('last commit');"));
  ASSERT_TRUE(std::filesystem::exists(data_ / "tessarin.db-wal"));
  auto legacy_bytes = read_file(legacy);
  ASSERT_TRUE(setup());
  auto id = state().active_tab_id;
  // The row is found just when the log was taken into account; a plain copy of tessarin.db would
  // lack it.
  EXPECT_EQ(count(id, "SELECT count(*) FROM legacy_marks"), 1);
  EXPECT_EQ(count(id, "SELECT count(*) FROM presets"), 5);  // migrated when reopened
  EXPECT_EQ(read_file(legacy), legacy_bytes);               // left where it was, unchanged
}

TEST_F(SetupApp, ReopensTheListedTabs) {
  struct Case {
    const char* name;
    std::string tabs_json;
    std::vector<std::pair<std::string, std::string>> tabs;  // id, name
    std::string active;                                     // "*" = any open tab
  };
  // An empty list is a valid one and gets no first project. The last case writes its records as
  // arrays of id, name, save path and order; both have the id a, so one tab is left, with the name
  // and order of the second.
  const Case cases[] = {
      {"two tabs, second active",
       R"({"activeTabId":"b","tabs":[{"id":"a","name":"A","savePath":"/x/a.tessarin","order":3},)"
       R"({"id":"b","name":"B","savePath":null,"order":1}]})",
       {{"a", "A"}, {"b", "B"}},
       "b"},
      {"empty list", R"({"activeTabId":"","tabs":[]})", {}, ""},
      {"unknown active tab",
       R"({"activeTabId":"zz","tabs":[{"id":"a","name":"A","savePath":null,"order":0}]})",
       {{"a", "A"}},
       "*"},
      {"repeated id keeps the later record",
       R"({"activeTabId":"a","tabs":[["a","First",null,0],["a","Second",null,7]]})",
       {{"a", "Second"}},
       "a"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The run of the previous case still has its databases open here. Linux allows open files to
    // be removed, and setup() drops those states before it starts again.
    std::filesystem::remove_all(projects_);
    std::filesystem::create_directories(projects_);
    write_file(projects_ / "api_config.json", "{\"enabled\":false,\"token\":\"\",\"port\":0}");
    write_file(projects_ / "tabs.json", c.tabs_json);
    ASSERT_TRUE(setup());
    auto& s = state();
    ASSERT_EQ(s.tabs.size(), c.tabs.size());
    for (auto& [id, name] : c.tabs) {
      ASSERT_TRUE(s.tabs.contains(id));
      EXPECT_EQ(s.tabs.at(id).name, name);
      EXPECT_EQ(count(id, "SELECT count(*) FROM presets"), 5);  // a missing file opens as a new project
    }
    if (c.active == "*") EXPECT_TRUE(s.tabs.contains(s.active_tab_id));
    else EXPECT_EQ(s.active_tab_id, c.active);
    EXPECT_EQ(read_file(projects_ / "tabs.json"), c.tabs_json);  // reopening writes nothing
  }
  // This is still the state of the last case, whose later record has order 7.
  ASSERT_TRUE(state().tabs.contains("a"));
  EXPECT_EQ(state().tabs.at("a").order, 7u);
}

// A save that the last run did not finish left its hidden temporary file beside the tab's
// file: the start removes it, and nothing else there.
TEST_F(SetupApp, StartRemovesLeftoverSavesOfTheOpenTabsFiles) {
  const auto maps = dir_.path() / "maps";
  std::filesystem::create_directories(maps);
  write_file(maps / "a.tessarin", "graph");
  write_file(maps / ".a.tessarin.0123456789ab.tmp", std::string(4096, 'x'));
  // Tab b has no save path, so neither its id nor the shared folder may make the start claim this
  // file.
  write_file(maps / ".b.tessarin.0123456789ab.tmp", "not an open tab's");
  write_file(maps / "notes.txt", "kept");
  write_file(projects_ / "tabs.json", R"({"activeTabId":"a","tabs":[{"id":"a","name":"A","savePath":")" +
                                          (maps / "a.tessarin").string() +
                                          R"(","order":0},{"id":"b","name":"B","savePath":null,"order":1}]})");
  ASSERT_TRUE(setup());
  EXPECT_FALSE(std::filesystem::exists(maps / ".a.tessarin.0123456789ab.tmp"));
  EXPECT_EQ(read_file(maps / ".b.tessarin.0123456789ab.tmp"), "not an open tab's");
  EXPECT_EQ(read_file(maps / "a.tessarin"), "graph");
  EXPECT_EQ(read_file(maps / "notes.txt"), "kept");
}

// Counts the calls of the function below; the test sets it to zero before each comparison.
int hashes_taken = 0;
// Gives the same hash as graph_hash_of, so the dirty flag stays right while the calls are counted.
std::optional<std::uint64_t> counted_graph_hash(db::Connection& conn) {
  ++hashes_taken;
  return graph_hash_of(conn);
}

// The saved hash of a reopened tab is computed in the background from the content at the
// start: a change made before it is asked for still reads dirty, no change reads clean.
TEST_F(SetupApp, ReopenedTabsKeepTheHashOfTheirContentAtTheStart) {
  write_file(projects_ / "tabs.json",
             R"({"activeTabId":"a","tabs":[{"id":"a","name":"A","savePath":null,"order":0}]})");
  // Two steps up from this source file lead to tests/fixtures, so the sources must be at their
  // compiled path when the test runs.
  const auto fixture = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "graph.tessarin";
  const GraphExport graph = decode_graph_export_json(read_file(fixture)).value();
  // The rounds share a.db, so each start hashes the content the round before left, and the
  // unchanged round has to come first to see an untouched project.
  for (const char* how : {"unchanged", "changed at once", "changed through another connection"}) {
    SCOPED_TRACE(how);
    const bool change = std::string_view(how) != "unchanged";
    ASSERT_TRUE(setup());
    // The guard ends with the round, before the next setup() replaces the state it points into.
    auto guard = states_.app_state->lock();
    if (std::string_view(how) == "changed at once") {
      ASSERT_TRUE(import_graph_export(guard->tabs.at("a").connection, graph));
    } else if (change) {
      // This write goes past the tab's own connection, whose own count of changed rows does not
      // move; the tab must read dirty all the same.
      auto other = db::Connection::open(projects_ / "a.db");
      ASSERT_TRUE(other) << other.error();
      auto imported = import_graph_export(*other, graph);
      ASSERT_TRUE(imported) << imported.error();
    }
    hashes_taken = 0;
    compute_tab_dirty(*guard, counted_graph_hash);
    EXPECT_EQ(guard->tabs.at("a").dirty, change);
    // Unchanged, the content is the one the start-up thread hashed: it is not read again.
    EXPECT_EQ(hashes_taken, change ? 1 : 0);
  }
}

// The start-up hashes run on the application's own thread: setup does not wait for them, and
// closing the application while they run stops them (no hash of a read cut short) and joins.
TEST_F(SetupApp, ClosingWhileTheStartHashesRunStopsAndJoinsThem) {
  write_file(projects_ / "tabs.json", R"({"activeTabId":"a","tabs":[["a","A",null,0],["b","B",null,1]]})");
  for (const char* id : {"a", "b"}) {
    auto conn = db::Connection::open(projects_ / (std::string(id) + ".db")).value();
    ASSERT_TRUE(db::init_schema(conn));
    // Rows 0 to 19999 give each database 20,000 nodes, enough work for the hashes to be still
    // running when setup() returns.
    ASSERT_TRUE(
        conn.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                  "INSERT INTO nodes (id, title, date_added) SELECT 'n' || i, 'Node ' || i, 'd' FROM n"));
  }
  ASSERT_TRUE(setup());
  // A copy, so the result can still be asked for once the tab it came from is gone.
  const SavedHashLater later = state().tabs.at("b").saved_hash_later;
  ASSERT_TRUE(later.valid());
  // A wait of zero seconds just asks: timeout means that setup() returned before this hash was
  // done.
  EXPECT_EQ(later.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // Dropping the states is the close. It returns after the thread has been joined, so the check
  // below needs no waiting time.
  states_ = ManagedStates{};
  ASSERT_EQ(later.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(later.get(), std::nullopt);
}

TEST_F(SetupApp, DamagedTabListStopsTheStartAndStaysAsItIs) {
  // The first two texts are broken JSON; the third parses but has no list of tabs, and stops the
  // start just the same.
  for (std::string text : {"{", "not json", R"({"activeTabId":"a"})"}) {
    write_file(projects_ / "tabs.json", text);
    auto result = setup();
    ASSERT_FALSE(result) << text;
    // The decoder's message is passed on unchanged, so it is taken from the decoder here and not
    // spelled out.
    EXPECT_EQ(result.error(), decode_tabs_file_json(text).error());
    EXPECT_EQ(read_file(projects_ / "tabs.json"), text);
    // setup() began with empty states, so null shows that the start stopped before it registered
    // one.
    EXPECT_EQ(states_.app_state, nullptr);
  }
}

TEST_F(SetupApp, FolderFailuresStopTheStart) {
  // SetUp made this folder, so it has to go before a file can take its place.
  std::filesystem::remove_all(projects_);
  write_file(projects_, "a file where the folder belongs");
  auto result = setup();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "File exists (os error 17)");
}

}  // namespace
}  // namespace tes
