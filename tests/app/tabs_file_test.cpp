/*
 * Pins down the format of tabs.json from both sides. The fixture tests fill the shared state, save
 * it and compare the file byte for byte, including layout, escaping and tab order. The plain tests
 * need no state: they feed text straight to the decoder and check either the resulting record or
 * the exact error with its line and column. One save is also decoded again, which ties the two
 * halves together.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/tabs_file.hpp"
#include "app_fixture.hpp"

namespace tes {
namespace {

using TabsFileTest = test::AppFixture;

// The missing save path is written as an explicit null rather than left out, and the text ends at
// the closing brace without a newline.
TEST_F(TabsFileTest, OneTabWithoutSavePathIsElevenLines) {
  add_tab("3f1c", 0);
  state.active_tab_id = "3f1c";
  ASSERT_EQ(save_tabs_file(state), Status{});
  EXPECT_EQ(file("tabs.json"),
            "{\n"
            "  \"activeTabId\": \"3f1c\",\n"
            "  \"tabs\": [\n"
            "    {\n"
            "      \"id\": \"3f1c\",\n"
            "      \"name\": \"Tab 3f1c\",\n"
            "      \"savePath\": null,\n"
            "      \"order\": 0\n"
            "    }\n"
            "  ]\n"
            "}");
}

// The tabs are added as b, z, a with orders 2, 0, 1, so the expected sequence z, a, b can only
// come from sorting by order.
TEST_F(TabsFileTest, TabsAreWrittenInOrderAndNoTabIsFourLines) {
  ASSERT_EQ(save_tabs_file(state), Status{});
  EXPECT_EQ(file("tabs.json"), "{\n  \"activeTabId\": \"\",\n  \"tabs\": []\n}");

  // Backslashes and quotes in the path must be escaped on writing, or the file could not be
  // decoded again.
  add_tab("b", 2, "C:\\maps\\b \"x\".tessarin");
  add_tab("z", 0);
  add_tab("a", 1);
  // The active id is written as it stands, even though no open tab has it.
  state.active_tab_id = "gone";
  ASSERT_EQ(save_tabs_file(state), Status{});
  EXPECT_EQ(
      file("tabs.json"),
      "{\n  \"activeTabId\": \"gone\",\n  \"tabs\": [\n"
      "    {\n      \"id\": \"z\",\n      \"name\": \"Tab z\",\n      \"savePath\": null,\n      \"order\": 0\n    },\n"
      "    {\n      \"id\": \"a\",\n      \"name\": \"Tab a\",\n      \"savePath\": null,\n      \"order\": 1\n    },\n"
      "    {\n      \"id\": \"b\",\n      \"name\": \"Tab b\",\n"
      "      \"savePath\": \"C:\\\\maps\\\\b \\\"x\\\".tessarin\",\n      \"order\": 2\n    }\n"
      "  ]\n}");
  // The file is replaced whole: no temporary file stays behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 4u);  // tabs.json and three databases
  auto back = decode_tabs_file_json(file("tabs.json")).value();
  // Index 2 is tab b, since the decoder keeps the order of the file; the path comes back with its
  // escapes undone.
  EXPECT_EQ(back.tabs[2].save_path, "C:\\maps\\b \"x\".tessarin");
}

TEST_F(TabsFileTest, FailedWriteAnswersTheSystemText) {
  // A folder that already has the name of the list makes the write fail with a predictable system
  // error.
  std::filesystem::create_directory(dir / "tabs.json");
  EXPECT_EQ(save_tabs_file(state).error(), "Is a directory (os error 21)");
}

TEST(TabsFileRead, AcceptsBothFormsAndSkipsOtherKeys) {
  struct Case {
    const char* text;
    TabsFile expected;
  };
  // Both the struct and each tab may be an object or an array of values in field order, and the
  // last case mixes the two. In objects, keys may come in any order, unknown ones are skipped, and
  // an absent savePath reads the same as null. The order field must hold the full unsigned 64-bit
  // range, up to 18446744073709551615.
  const Case cases[] = {
      {R"(["", []])", {"", {}}},
      {" \t\r\n{\"tabs\": [], \"activeTabId\": \"a\", \"extra\": {\"x\": [1, 2]}}\n\n", {"a", {}}},
      {R"({"activeTabId": "a", "tabs": [{"id": "a", "name": "n", "order": 18446744073709551615, "other": null}]})",
       {"a", {{"a", "n", std::nullopt, UINT64_MAX}}}},
      {R"({"activeTabId": "", "tabs": [{"id": "a", "name": "n", "savePath": null, "order": 0},
                                       ["b", "m", "/p.tessarin", 3]]})",
       {"", {{"a", "n", std::nullopt, 0}, {"b", "m", "/p.tessarin", 3}}}},
  };
  for (const Case& c : cases) {
    auto got = decode_tabs_file_json(c.text);
    // Must stop the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error();
    EXPECT_EQ(*got, c.expected) << c.text;
  }
}

TEST(TabsFileRead, RefusesWithTheReaderTextAndPosition) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Columns count from 1 and mark how far the reader had got. A missing field is noticed at the
  // closing brace: {"tabs": []} is 12 characters long, hence column 12. A duplicate is reported at
  // the end of the repeated key, before its value is read, and a wrong number at its last digit. A
  // map where a list belongs is refused before its brace is consumed, so column 28 is the space in
  // front of it. A byte order mark is not skipped as whitespace.
  const Case cases[] = {
      {R"({"activeTabId": ""})", "missing field `tabs` at line 1 column 19"},
      {R"({"tabs": []})", "missing field `activeTabId` at line 1 column 12"},
      {R"({"activeTabId": "", "tabs": [{"id": "a", "name": "n", "order": 1, "order": 2}]})",
       "duplicate field `order` at line 1 column 73"},
      {R"({"activeTabId": "", "activeTabId": "", "tabs": []})", "duplicate field `activeTabId` at line 1 column 33"},
      {R"([""])", "invalid length 1, expected struct TabsFile with 2 elements at line 1 column 4"},
      {R"(["", [], 1])", "trailing characters at line 1 column 10"},
      {R"(["", [["a", "n", null]]])",
       "invalid length 3, expected struct TabRecord with 4 elements at line 1 column 22"},
      {R"({"activeTabId": "", "tabs": [5]})",
       "invalid type: integer `5`, expected struct TabRecord at line 1 column 30"},
      {"5", "invalid type: integer `5`, expected struct TabsFile at line 1 column 1"},
      {R"({"activeTabId": "", "tabs": [{"id": "a", "name": "n", "order": -1}]})",
       "invalid value: integer `-1`, expected u64 at line 1 column 65"},
      {R"({"activeTabId": "", "tabs": [{"id": "a", "name": "n", "order": 1.5}]})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 66"},
      {R"({"activeTabId": "", "tabs": [{"id": "a", "name": "n"}]})", "missing field `order` at line 1 column 53"},
      {R"({"activeTabId": "", "tabs": [{"order": 1}]})", "missing field `id` at line 1 column 41"},
      {R"({"activeTabId": "", "tabs": {}})", "invalid type: map, expected a sequence at line 1 column 28"},
      {R"({"activeTabId": 3, "tabs": []})", "invalid type: integer `3`, expected a string at line 1 column 17"},
      {"{\n  \"activeTabId\": \"\",\n  \"tabs\": [\n    {\"id\": \"a\", \"name\": \"n\", \"order\": \"1\"}\n  ]\n}",
       "invalid type: string \"1\", expected u64 at line 4 column 41"},
      {R"({"activeTabId": "", "tabs": []} x)", "trailing characters at line 1 column 33"},
      {"\xEF\xBB\xBF{\"activeTabId\": \"\", \"tabs\": []}", "expected value at line 1 column 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_tabs_file_json(c.text).error(), c.error) << c.text;
}

}  // namespace
}  // namespace tes
