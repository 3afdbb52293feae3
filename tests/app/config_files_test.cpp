/*
 * Checks how the API and user configs are written and read, and how legacy settings in the
 * databases of open tabs become an api_config.json. The migration tests put tabs on real databases
 * into the fixture's state, run migrate_api_settings and look at the file it leaves. Each test has
 * a temp folder of its own, but the cases of a table share it, so their loops overwrite or remove
 * what the case before left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/config_files.hpp"
#include "app_fixture.hpp"
#include "db/schema.hpp"
#include "db/sqlite.hpp"
#include "support/temp_dir.hpp"

namespace tes {
namespace {

using ConfigTest = test::AppFixture;

// Whole files are compared, so the key order, the indent of two spaces and the missing final
// newline are part of the format.
TEST_F(ConfigTest, FilesAreWrittenInTheirFormAndApiConfigIsPrivate) {
  ASSERT_EQ(save_api_config(dir.path(), {true, "s3cr\"et", 8080}), Status{});
  EXPECT_EQ(file("api_config.json"), "{\n  \"enabled\": true,\n  \"token\": \"s3cr\\\"et\",\n  \"port\": 8080\n}");
  struct stat info{};
  ASSERT_EQ(::stat((dir / "api_config.json").c_str(), &info), 0);
  // The file holds the token in clear text, so nobody but the owner may read it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(load_api_config(dir.path()), (ApiConfig{true, "s3cr\"et", 8080}));

  ASSERT_EQ(save_user_config(dir.path(), {""}), Status{});
  EXPECT_EQ(file("user_config.json"), "{\n  \"displayName\": \"\"\n}");
  EXPECT_EQ(load_user_config(dir.path()).display_name, "");

  // A folder standing where the file belongs makes the save fail, and the system's own error text
  // must reach the caller.
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_directory(dir / "sub" / "user_config.json");
  EXPECT_EQ(save_user_config(dir / "sub", {"x"}).error(), "Is a directory (os error 21)");
}

// An object may hold its keys in any order with unknown ones between them; an array gives the same
// values by position. One bad field turns the whole result into the defaults, not just that field.
TEST_F(ConfigTest, LoadsEitherFormOrFallsBackToDefaults) {
  struct Case {
    const char* text;
    ApiConfig expected;
  };
  const ApiConfig defaults{};
  // A port must be a JSON integer from 0 to 65535: 65535 loads, while 70000, -1, 80.0 and the text
  // "8080" do not. A missing or repeated key, an array of two or four values and text after the
  // closing brace are refused as well, but white space around the value is not.
  const Case cases[] = {
      {R"({"enabled": true, "token": "t", "port": 8080})", {true, "t", 8080}},
      {" [true, \"t\", 8080]\r\n", {true, "t", 8080}},
      {R"({"port": 0, "other": [1], "token": "", "enabled": false})", {false, "", 0}},
      {R"({"enabled": true, "token": "t", "port": 65535})", {true, "t", 65535}},
      {R"({"enabled": true, "token": "t", "port": 70000})", defaults},
      {R"({"enabled": true, "token": "t", "port": -1})", defaults},
      {R"({"enabled": true, "token": "t", "port": 80.0})", defaults},
      {R"({"enabled": true, "token": "t", "port": "8080"})", defaults},
      {R"({"enabled": true, "port": 8080})", defaults},
      {R"({"enabled": "true", "token": "t", "port": 8080})", defaults},
      {R"({"enabled": true, "enabled": true, "token": "t", "port": 8080})", defaults},
      {R"([true, "t"])", defaults},
      {R"([true, "t", 8080, 1])", defaults},
      {R"({"enabled": true, "token": "t", "port": 8080} {})", defaults},
      {"", defaults},
  };
  for (const Case& c : cases) {
    test::write_file(dir / "api_config.json", c.text);
    EXPECT_EQ(load_api_config(dir.path()), c.expected) << c.text;
    EXPECT_EQ(file("api_config.json"), c.text);  // never rewritten by a load
  }
  std::filesystem::remove(dir / "api_config.json");
  EXPECT_EQ(load_api_config(dir.path()), defaults);

  // The user config follows the same two forms; the spaces in " Ada " are kept, so loading does
  // not trim the name.
  test::write_file(dir / "user_config.json", R"({"theme": "dark", "displayName": " Ada "})");
  EXPECT_EQ(load_user_config(dir.path()).display_name, " Ada ");
  test::write_file(dir / "user_config.json", R"(["Bo"])");
  EXPECT_EQ(load_user_config(dir.path()).display_name, "Bo");
  test::write_file(dir / "user_config.json", R"({"displayName": 5})");
  EXPECT_EQ(load_user_config(dir.path()).display_name, "");
}

// The accepted form is at most one plus sign and then digits alone, leading zeros included, with a
// value up to 65535. The twenty nines would overflow even a 64-bit number, so the range has to be
// checked without wrapping around.
TEST(LegacyPort, OnlyPlainSixteenBitDecimalsCount) {
  struct Case {
    const char* text;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"8080", 8080},   {"+8080", 8080},
      {"08080", 8080},  {"0", 0},
      {"65535", 65535}, {" 8080", {}},
      {"8080 ", {}},    {"-1", {}},
      {"65536", {}},    {"+", {}},
      {"", {}},         {"80a", {}},
      {"++80", {}},     {"99999999999999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_legacy_port(c.text), c.port) << '"' << c.text << '"';
}

// Builds tabs whose databases hold nothing but a hand-made app_settings table, so a case decides
// exactly which legacy rows the migration finds.
class MigrateTest : public test::AppFixture {
 protected:
  // A tab whose app_settings hold the legacy api_* values given (none: no row).
  void legacy_tab(const std::string& id, std::optional<std::string> enabled, std::optional<std::string> token,
                  std::optional<std::string> port) {
    OpenTab& tab = add_tab(id, 0);
    ASSERT_TRUE(tab.connection.exec("CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    auto set = [&](const char* key, const std::optional<std::string>& value) {
      if (value) {
        ASSERT_TRUE(tab.connection.execute("INSERT INTO app_settings (key, value) VALUES (?1, ?2)", key, *value));
      }
    };
    set("api_enabled", enabled);
    set("api_token", token);
    set("api_port", port);
  }
};

// init_schema stores legacy rows itself, among them api_port "57321" and an empty api_token, so
// the migration finds values here rather than missing rows.
TEST_F(MigrateTest, NewInstallationGetsTheDefaults) {
  OpenTab& tab = add_tab("a", 0);
  ASSERT_EQ(db::init_schema(tab.connection), Status{});
  migrate_api_settings(state);
  EXPECT_EQ(file("api_config.json"), "{\n  \"enabled\": false,\n  \"token\": \"\",\n  \"port\": 57321\n}");
  // The legacy reads leave no statement running on the tab's connection.
  for (sqlite3_stmt* s = sqlite3_next_stmt(tab.connection.handle(), nullptr); s;
       s = sqlite3_next_stmt(tab.connection.handle(), s))
    EXPECT_FALSE(sqlite3_stmt_busy(s)) << sqlite3_sql(s);
  struct stat info{};
  ASSERT_EQ(::stat((dir / "api_config.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(MigrateTest, LegacyValuesCombineAcrossTabs) {
  struct Case {
    std::vector<std::array<std::optional<std::string>, 3>> tabs;  // enabled, token, port per tab
    ApiConfig expected;
  };
  using S = std::optional<std::string>;
  // Just the exact text "true" turns the API on: "True", "1" and "true " leave it off. Ports
  // follow the rules of parse_legacy_port, so "+8080" gives 8080, "0" stays 0, and " 8080" or
  // "65536" falls back to 57321. In the last case the unusable "bad" does not hide the 7000 of the
  // other tab.
  const Case cases[] = {
      {{{S("true"), S("tok"), S("8080")}}, {true, "tok", 8080}},
      {{{S("True"), S(""), S("+8080")}}, {false, "", 8080}},
      {{{S("1"), S(""), S("08080")}}, {false, "", 8080}},
      {{{S("true "), S(""), S(" 8080")}}, {false, "", 57321}},
      {{{S("false"), S(""), S("-1")}}, {false, "", 57321}},
      {{{S("false"), S(""), S("65536")}}, {false, "", 57321}},
      {{{S("false"), S(""), S("+")}}, {false, "", 57321}},
      {{{S("false"), S(""), S("")}}, {false, "", 57321}},
      {{{S("false"), S(""), S("0")}}, {false, "", 0}},
      {{{{}, {}, {}}}, {false, "", 57321}},
      // Any tab turns it on, none turns it off; the only non-empty token wins; valid ports agree.
      {{{S("true"), S(""), S("9000")}, {S("false"), S("second"), S("9000")}}, {true, "second", 9000}},
      {{{S("false"), S(""), S("bad")}, {S("true"), S(""), S("7000")}}, {true, "", 7000}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Both resets are needed: old tabs would mix their values into this case, and a file left at
    // the path would stop the migration.
    state.tabs.clear();
    std::filesystem::remove(dir / "api_config.json");
    // The counter runs on across the cases because clearing the tabs leaves their database files
    // in the folder; a reused id would open a file that already has app_settings, and CREATE TABLE
    // would fail.
    for (const auto& t : c.tabs) legacy_tab("t" + std::to_string(n++), t[0], t[1], t[2]);
    migrate_api_settings(state);
    EXPECT_EQ(load_api_config(dir.path()), c.expected) << "case " << n;
  }
}

// Existence alone decides, not content: an empty file, which loads as the defaults, and even a
// folder keep the legacy values from being taken over.
TEST_F(MigrateTest, AnythingAtThePathStopsIt) {
  legacy_tab("a", "true", "tok", "8080");
  test::write_file(dir / "api_config.json", "");
  migrate_api_settings(state);
  EXPECT_EQ(file("api_config.json"), "");
  EXPECT_EQ(load_api_config(dir.path()), ApiConfig{});

  std::filesystem::remove(dir / "api_config.json");
  std::filesystem::create_directory(dir / "api_config.json");
  migrate_api_settings(state);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "api_config.json"));
}

// A failed query, a missing key and a value of the wrong type all read as none, while a stored
// empty text stays an empty text.
TEST_F(MigrateTest, LegacyReadsGiveNoneOnAnyFailure) {
  OpenTab& tab = add_tab("a", 0);
  EXPECT_EQ(read_legacy_api_setting(tab.connection, "api_port"), std::nullopt);  // no table
  ASSERT_EQ(db::init_schema(tab.connection), Status{});
  EXPECT_EQ(read_legacy_api_setting(tab.connection, "api_port"), "57321");
  EXPECT_EQ(read_legacy_api_setting(tab.connection, "api_token"), "");
  EXPECT_EQ(read_legacy_api_setting(tab.connection, "missing"), std::nullopt);
  // A TEXT column stores a BLOB unconverted, so the row is still there and not null, but its value
  // is no longer text.
  ASSERT_TRUE(tab.connection.exec("UPDATE app_settings SET value = x'3830' WHERE key = 'api_port'"));
  EXPECT_EQ(read_legacy_api_setting(tab.connection, "api_port"), std::nullopt);  // a BLOB is not text
}

}  // namespace
}  // namespace tes
