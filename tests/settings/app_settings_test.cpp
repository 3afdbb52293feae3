// App settings, the API keys in api_config.json, and the display name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/config_files.hpp"
#include "commands/settings.hpp"
#include "presets/settings_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tes::test {
namespace {

using AppSettingsTest = SettingsFixture;

// A port is plain digits with at most one leading plus sign and a value up to 65535. Setting
// anything else still reports success and leaves the stored port alone.
TEST_F(AppSettingsTest, ApiPortIsParsedStrictlyAndABadValueKeepsTheOldPort) {
  struct Case {
    std::string value;
    std::string port_after;  // starting from 1234
  };
  // Leading zeros are dropped, so "008080" is stored as 8080, and 0 is accepted. Blanks are not
  // trimmed, and a number too long for an integer counts as a bad value instead of raising an
  // error.
  const std::vector<Case> cases = {
      {"+8080", "8080"}, {"8080", "8080"},  {"008080", "8080"}, {"0", "0"},        {"65535", "65535"},
      {"70000", "1234"}, {"65536", "1234"}, {"-1", "1234"},     {" 8080", "1234"}, {"8080 ", "1234"},
      {"", "1234"},      {"+", "1234"},     {"++80", "1234"},   {"8o80", "1234"},  {"99999999999999999999", "1234"},
  };
  // No tab is needed for the API keys.
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.value + "'");
    // Each row starts again from 1234, so a kept port cannot be mistaken for one left by the row
    // before.
    ASSERT_TRUE(set_app_setting(state, "api_port", "1234"));
    auto set = set_app_setting(state, "api_port", c.value);
    ASSERT_TRUE(set) << set.error();
    EXPECT_EQ(get_app_setting(state, "api_port").value(), c.port_after);
    // Reads the file as well, to show that the getter and the stored config agree.
    EXPECT_EQ(load_api_config(dir.path()).port, std::stoi(c.port_after));
  }
}

TEST_F(AppSettingsTest, ApiKeysLiveInApiConfigAndNeverInTheDatabase) {
  // Defaults when the file is missing.
  EXPECT_EQ(get_app_setting(state, "api_enabled").value(), "false");
  EXPECT_EQ(get_app_setting(state, "api_port").value(), "57321");
  EXPECT_EQ(get_app_setting(state, "api_token").value(), "");

  struct Case {
    std::string key, value, answer;
  };
  // Only the exact text "true" switches the API on. The second "true" row turns it on again, so
  // that the empty text has something to switch off. A token is kept as given, with its blanks and
  // line break.
  const std::vector<Case> cases = {
      {"api_enabled", "true", "true"}, {"api_enabled", "True", "false"}, {"api_enabled", "true ", "false"},
      {"api_enabled", "true", "true"}, {"api_enabled", "", "false"},     {"api_token", " s3cret\n", " s3cret\n"},
      {"api_token", "", ""},
  };
  // The tab is opened for its database, which is checked at the end; the API keys do not need it.
  auto& conn = open_tab();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "='" + c.value + "'");
    ASSERT_TRUE(set_app_setting(state, c.key, c.value));
    EXPECT_EQ(get_app_setting(state, c.key).value(), c.answer);
  }
  ASSERT_TRUE(set_app_setting(state, "api_token", "tok"));
  ASSERT_TRUE(set_app_setting(state, "api_enabled", "true"));
  ASSERT_TRUE(set_app_setting(state, "api_port", "9000"));
  EXPECT_EQ(load_api_config(dir.path()), (ApiConfig{true, "tok", 9000}));
  // The exact text is fixed: the order of the keys, two blanks of indent and no newline at the
  // end.
  EXPECT_EQ(read_file(dir / "api_config.json"), "{\n  \"enabled\": true,\n  \"token\": \"tok\",\n  \"port\": 9000\n}");
  struct stat info{};
  ASSERT_EQ(::stat((dir / "api_config.json").c_str(), &info), 0);
  // The file holds the token, so only its owner may read or write it. The mask removes the file
  // type bits from the mode.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The seeded legacy rows stay as they were.
  EXPECT_EQ(value<std::string>(conn, "SELECT value FROM app_settings WHERE key='api_port'"), "57321");
  EXPECT_EQ(value<std::string>(conn, "SELECT value FROM app_settings WHERE key='api_token'"), "");
}

// Unlike a bad port, a failed write is passed on to the caller, with the system's error number in
// the text.
TEST_F(AppSettingsTest, AnUnwritableApiConfigIsReported) {
  std::filesystem::create_directory(dir / "api_config.json");  // a folder where the file goes
  auto got = set_app_setting(state, "api_token", "x");
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().find("(os error "), std::string::npos) << got.error();
}

TEST_F(AppSettingsTest, OtherKeysAreOpaqueTextsOfTheActiveTab) {
  EXPECT_EQ(set_app_setting(state, "graph_notes", "x").error(), "No active tab");
  EXPECT_EQ(get_app_setting(state, "graph_notes").error(), "No active tab");
  EXPECT_EQ(get_app_setting(state, "API_PORT").error(), "No active tab");  // keys are case-sensitive

  auto& conn = open_tab();
  // A key that was never set is an answer without a value, not an error.
  EXPECT_EQ(get_app_setting(state, "graph_notes").value(), std::nullopt);
  ASSERT_TRUE(set_app_setting(state, "graph_notes", "first"));
  // Setting a key again replaces its value, and the blanks and line break around the text are
  // kept.
  ASSERT_TRUE(set_app_setting(state, "graph_notes", "  second\n"));
  EXPECT_EQ(get_app_setting(state, "graph_notes").value(), "  second\n");
  // This key was not set here: a new tab's database already has a row for it.
  EXPECT_EQ(get_app_setting(state, "edge_routing_mode").value(), "waypoints");
  EXPECT_EQ(select_app_setting(conn, "graph_notes"), "  second\n");
  EXPECT_EQ(select_app_setting(conn, "missing"), std::nullopt);

  // A value that is not text reads as none, never as an error.
  sql(conn, "INSERT INTO app_settings (key, value) VALUES ('number', X'3432')");
  // The row holds a blob, which SQLite does not turn into text even in a text column.
  EXPECT_EQ(get_app_setting(state, "number").value(), std::nullopt);
  EXPECT_EQ(select_app_setting(conn, "number"), std::nullopt);
  // A failing write is reported with the engine's text.
  sql(conn, "CREATE TEMP TRIGGER refuse BEFORE INSERT ON app_settings BEGIN SELECT RAISE(ABORT, 'read only'); END");
  // The trigger aborts the insert, and its message arrives without any added words.
  EXPECT_EQ(set_app_setting(state, "snap_to_grid", "true").error(), "read only");
}

TEST_F(AppSettingsTest, DisplayNameIsStoredWithoutOuterUnicodeWhiteSpace) {
  EXPECT_EQ(get_display_name(state).value(), "");
  struct Case {
    std::string name, stored;
  };
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x80"
  // directly before "Ana" would swallow the A.
  const std::vector<Case> cases = {
      {"  Ana \n", "Ana"},
      {"\t\r\nAna  Lee\xE2\x80\x83", "Ana  Lee"},  // inner blanks stay; em space trimmed
      {"\xC2\xA0\xE3\x80\x80"
       "Ana\xE2\x80\xA8",
       "Ana"},  // no-break, ideographic, line separator
      {"\xE2\x80\x8B"
       "Ana",
       "\xE2\x80\x8B"
       "Ana"},  // zero-width space is no white space
      {" \n\t ", ""},
      {"Zoë", "Zoë"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(set_display_name(state, c.name));
    EXPECT_EQ(get_display_name(state).value(), c.stored) << c.name;
    // The file already holds the trimmed name, so the trimming is done when it is stored and not
    // when it is read.
    EXPECT_EQ(load_user_config(dir.path()).display_name, c.stored);
  }
  // An unreadable file reads as no name.
  write_file(dir / "user_config.json", "{not json");
  // Broken JSON is treated like a missing file and does not give an error.
  EXPECT_EQ(get_display_name(state).value(), "");
}

// The lock is taken before anything else, even for the keys and the name that live in files. A
// refused call therefore creates neither file.
TEST_F(AppSettingsTest, EveryCommandRefusesAPoisonedLock) {
  state.poison();
  const std::string poisoned = "poisoned lock: another task failed inside";
  EXPECT_EQ(get_app_setting(state, "api_port").error(), poisoned);
  EXPECT_EQ(set_app_setting(state, "api_port", "1").error(), poisoned);
  EXPECT_EQ(get_display_name(state).error(), poisoned);
  EXPECT_EQ(set_display_name(state, "x").error(), poisoned);
  EXPECT_FALSE(std::filesystem::exists(dir / "api_config.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "user_config.json"));
}

}  // namespace
}  // namespace tes::test
