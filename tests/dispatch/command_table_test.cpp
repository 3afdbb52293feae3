// The command table as a whole: names, matching, reading order and the argument failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "dispatch/command_handler.hpp"
#include "dispatch/command_row.hpp"
#include "dispatch/dispatch.hpp"
#include "dispatch_support.hpp"

namespace tes::dispatch {
namespace {

using test::answer_text;
using test::dispatch;

// A value every reader of this kind accepts.
std::string sample(ParamKind kind) {
  switch (kind) {
    case ParamKind::Text:
      return "\"x\"";
    case ParamKind::Boolean:
      return "true";
    case ParamKind::SignedInteger:
      return "-1";
    case ParamKind::UnsignedInteger:
      return "1";
    case ParamKind::PositionList:
    // An empty list is enough, as there is no element left to be refused.
    case ParamKind::ByteList:
      return "[]";
    // Optional kinds accept null. Records and states end up here too, but the test that expects a
    // missing state steps over both before asking for a sample.
    default:
      return "null";
  }
}

// Key and command each appear twice, once in the outer wrapper and once in the inner reason, as in
// "invalid args `id` for command `delete_node`: command delete_node missing required key id".
std::string wrapped_missing(std::string_view command, std::string_view key) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: command " +
         std::string(command) + " missing required key " + std::string(key);
}

TEST(CommandTable, HoldsTheNinetyOneCommandsOnce) {
  auto table = command_table();
  ASSERT_EQ(table.size(), 91u);
  std::set<std::string_view> names;
  // The start value of 100 only has to exceed the real lengths, so that the first row replaces it.
  std::size_t shortest = 100, longest = 0;
  for (const auto& row : table) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    shortest = std::min(shortest, row.name.size());
    longest = std::max(longest, row.name.size());
    // Compares addresses, so the lookup must return the row inside the table itself; an equal copy
    // would fail.
    EXPECT_EQ(find_command(row.name), &row);
  }
  // These two lengths are pinned, so adding or removing a command at either end, such as the
  // five-letter trace, means changing them along with the row count.
  EXPECT_EQ(shortest, 5u);
  EXPECT_EQ(longest, 30u);
}

TEST(CommandTable, EveryNameDispatchesAndAnswersOnce) {
  for (const auto& row : command_table()) {
    // Whether the call succeeds is left open here, since many commands lack arguments or states.
    // What counts is that the name is found and that one answer comes, neither none nor two.
    auto d = dispatch(row.name, "{}");
    EXPECT_TRUE(d.known) << row.name;
    EXPECT_EQ(d.answers, 1) << row.name;
  }
}

// Removing a required argument and everything after it names that argument: the reading
// goes in row order and stops at the first failure.
TEST(CommandTable, EveryMissingRequiredArgumentGivesItsWrappedText) {
  int checked = 0;
  for (const auto& row : command_table()) {
    // Holds samples for the arguments already passed, so the next required one is the first that
    // can fail. For close_tab, an object with id but without deleteDb must name deleteDb.
    std::string prefix;
    for (const auto& param : row.params) {
      // The walk through a row ends at its first state, so the arguments checked and counted are
      // those listed before it.
      if (param.kind == ParamKind::State) break;
      if (param.required()) {
        auto d = dispatch(row.name, "{" + prefix + "}");
        ASSERT_FALSE(d.answer) << row.name << " " << param.key;
        EXPECT_EQ(d.answer.error(), wrapped_missing(row.name, param.key));
        ++checked;
      }
      if (!prefix.empty()) prefix += ",";
      prefix += "\"" + std::string(param.key) + "\":" + sample(param.kind);
    }
  }
  // Without this count the test would also pass if the loops checked nothing. It changes whenever
  // a required argument is added or removed.
  EXPECT_EQ(checked, 104);  // every required argument of the table
}

// A bytes payload has no keys to look up, so reading fails at the first argument. A command that
// reads no arguments still answers, as the get_build_info case further down shows.
TEST(CommandTable, BytesPayloadFailsTheFirstArgument) {
  for (const auto& row : command_table()) {
    if (row.params.empty() || !row.params.front().required()) continue;
    // The hex escape ends at the r because that is not a hex digit. Text starting with a digit or
    // a letter from a to f would be taken into the escape.
    auto d = dispatch(row.name, "\x01raw bytes");
    ASSERT_FALSE(d.answer) << row.name;
    auto key = std::string(row.params.front().key);
    EXPECT_EQ(d.answer.error(), "invalid args `" + key + "` for command `" + std::string(row.name) + "`: command " +
                                    std::string(row.name) + " expected a value for key " + key +
                                    " but the IPC call used a bytes payload");
  }
}

TEST(CommandTable, AcceptedArgumentsReachTheStates) {
  // With nothing registered, a call whose arguments all read fails at its first state.
  for (const auto& row : command_table()) {
    if (!row.available && row.params.empty()) continue;
    std::string args;
    const ParamInfo* first_state = nullptr;
    for (const auto& param : row.params) {
      if (param.kind == ParamKind::State) {
        // AppHandle is passed over because the failure is expected at the first state of another
        // type. The pointer refers into the table's own row, not to a copy.
        if (!first_state && param.type != "AppHandle") first_state = &param;
        continue;
      }
      // The goto drops the whole row, where continue or break would affect only the parameter
      // loop. No variable may be initialised directly in the outer loop's body between here and
      // the label, since C++ forbids jumping past one.
      if (param.kind == ParamKind::Record || param.kind == ParamKind::OptionalText ||
          param.kind == ParamKind::OptionalFloat)
        goto next_row;  // records need their own samples; optional ones are covered below
      // The inner parentheses are needed: without them two plain character pointers would be
      // added, which does not compile.
      args += (args.empty() ? "" : ",") + ("\"" + std::string(param.key) + "\":" + sample(param.kind));
    }
    // A row without such a state is not called, because its arguments would all read and the
    // command itself would then run with sample values.
    if (first_state) {
      auto d = dispatch(row.name, "{" + args + "}");
      ASSERT_FALSE(d.answer) << row.name;
      EXPECT_EQ(d.answer.error(), "state not managed for field `" + std::string(first_state->key) + "` on command `" +
                                      std::string(row.name) + "`. You must call `.manage()` before using this command");
    }
  next_row:;
  }
}

TEST(CommandDispatch, UnknownNamesAreLeftToTheShell) {
  // Near misses in letter case, a cut or added letter, a trailing space and the empty name:
  // matching must be exact and over the whole name. Zero answers matters as much as the unknown
  // flag, since the shell still has to reply itself.
  for (std::string name :
       {"Trace", "trac", "TRACE", "trace ", "", "get_build_infO", "update_node_media_show_on_cardx", "delete_nod"}) {
    auto d = dispatch(name, "{}");
    EXPECT_FALSE(d.known) << name;
    EXPECT_EQ(d.answers, 0) << name;
  }
  EXPECT_EQ(shell::command_not_found("Trace"), "Command Trace not found");
}

struct Case {
  const char* command;
  const char* args;
  const char* expected;  // the answer, or "ERR " and the failure
};

// The field is fixed as `state`. A command whose first state has another key needs its text
// written out in full, as stop_host_session does with `session`.
const char* kNoState =
    "ERR state not managed for field `state` on command `{}`. You must call `.manage()` before using this command";

std::string expected_text(const Case& c) {
  std::string e = c.expected;
  if (e == "NOSTATE") {
    e = kNoState;
    // Replaces the two characters of the placeholder with the command, so delete_node gives "on
    // command `delete_node`". The text holds one placeholder, and the first one found is the one
    // filled.
    e.replace(e.find("{}"), 2, c.command);
  }
  return e;
}

// NOSTATE marks success in reading: all arguments were accepted and the call got as far as the
// unregistered state. An unknown direction for trace ends there too, so its value is not checked
// while arguments are read.
TEST(CommandDispatch, ArgumentKinds) {
  // Unknown keys are ignored, and a top-level array counts as having no keys. A number with a
  // fraction or exponent is floating point even when whole, so 1e3 is refused as `1000.0`. A byte
  // stops at 255, so 256 fails by value while "a" fails by type. A position may be an object or a
  // three-element array.
  const Case cases[] = {
      {"delete_node", "{}",
       "ERR invalid args `id` for command `delete_node`: command delete_node missing required key id"},
      {"delete_node", R"({"id":null})",
       "ERR invalid args `id` for command `delete_node`: invalid type: null, expected a string"},
      {"delete_node", R"({"id":5})",
       "ERR invalid args `id` for command `delete_node`: invalid type: integer `5`, expected a string"},
      {"delete_node", R"({"id":"n","extra":[1,2]})", "NOSTATE"},
      {"delete_node", "[\"n\"]",
       "ERR invalid args `id` for command `delete_node`: command delete_node missing required key id"},
      {"set_node_z_order", "{}",
       "ERR invalid args `id` for command `set_node_z_order`: command set_node_z_order missing required key id"},
      {"set_node_z_order", R"({"id":"n","zOrder":-3})", "NOSTATE"},
      {"set_node_z_order", R"({"id":"n","zOrder":2.5})",
       "ERR invalid args `zOrder` for command `set_node_z_order`: invalid type: floating point `2.5`, expected i64"},
      {"set_node_z_order", R"({"id":"n","zOrder":3.0})",
       "ERR invalid args `zOrder` for command `set_node_z_order`: invalid type: floating point `3.0`, expected i64"},
      {"set_node_z_order", R"({"id":"n","zOrder":1e3})",
       "ERR invalid args `zOrder` for command `set_node_z_order`: invalid type: floating point `1000.0`, expected i64"},
      {"set_node_size", R"({"id":"n","width":120})", "NOSTATE"},
      {"set_node_size", R"({"id":"n","width":null,"height":1.5})", "NOSTATE"},
      {"set_node_size", R"({"id":"n","width":"wide"})",
       "ERR invalid args `width` for command `set_node_size`: invalid type: string \"wide\", expected f64"},
      {"reconnect_edge", R"({"id":"e","sourceId":"a","targetId":"b","targetHandle":null})", "NOSTATE"},
      {"set_tab_save_path", R"({"id":"t"})", "NOSTATE"},
      {"update_node_media", R"({"id":"m","src":"s","srcType":"url"})", "NOSTATE"},
      {"close_tab", R"({"id":"t"})",
       "ERR invalid args `deleteDb` for command `close_tab`: command close_tab missing required key deleteDb"},
      {"read_text_file_head", R"({"path":"/nonexistent","maxBytes":-1})",
       "ERR invalid args `maxBytes` for command `read_text_file_head`: invalid value: integer `-1`, expected u64"},
      {"write_binary_file", R"({"path":"/nonexistent/x","bytes":[256]})",
       "ERR invalid args `bytes` for command `write_binary_file`: invalid value: integer `256`, expected u8"},
      {"write_binary_file", R"({"path":"/nonexistent/x","bytes":[1,"a"]})",
       "ERR invalid args `bytes` for command `write_binary_file`: invalid type: string \"a\", expected u8"},
      {"update_node_positions", R"({"positions":{"id":"n"}})",
       "ERR invalid args `positions` for command `update_node_positions`: invalid type: map, expected a sequence"},
      {"update_node_positions", R"({"positions":[{"id":"n","x":1,"y":2},["m",3,4]]})", "NOSTATE"},
      {"create_node", R"({"input":{"x":1,"y":2}})",
       "ERR invalid args `input` for command `create_node`: missing field `title`"},
      {"create_node", R"({"input":{"title":"T","x":1,"y":2}})", "NOSTATE"},
      {"trace", R"({"seedId":"n","direction":"sideways"})", "NOSTATE"},
      {"get_build_info", "\x01raw", R"({"version":"0.9.13","buildDate":"2026-06-16"})"},
      {"get_build_info", "[1,2]", R"({"version":"0.9.13","buildDate":"2026-06-16"})"},
      {"stop_host_session", "{}",
       "ERR state not managed for field `session` on command `stop_host_session`. You must call `.manage()` before "
       "using this command"},
      {"start_host_session", "{\"role\":\"editor\"}",
       "ERR invalid args `token` for command `start_host_session`: command start_host_session missing required key "
       "token"},
  };
  for (const auto& c : cases) {
    auto d = dispatch(c.command, c.args);
    EXPECT_TRUE(d.known) << c.command;
    // The command and arguments are streamed out because all cases fail on this same line and
    // could not be told apart otherwise.
    EXPECT_EQ(answer_text(d), expected_text(c)) << c.command << " " << c.args;
  }
}

}  // namespace
}  // namespace tes::dispatch
