// The bodies that live in the command table (build info, change notice, tab list) and the
// local file commands reached through it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/managed_states.hpp"
#include "dispatch/command_row.hpp"
#include "dispatch_support.hpp"
#include "records/field_table.hpp"
#include "support/temp_dir.hpp"

namespace tes::dispatch {
namespace {

using test::answer_text;
using test::dispatch;

// The arguments do not matter: an empty object, null and an unknown field give the same answer. No
// states are passed either, so the command must work with an empty context.
TEST(InterfaceCommands, BuildInfo) {
  for (const char* args : {"{}", "null", "{\"x\":1}"}) {
    auto d = dispatch("get_build_info", args);
    EXPECT_EQ(answer_text(d), R"({"version":"0.9.13","buildDate":"2026-06-16"})");
  }
}

// Publishing succeeds whether or not anyone listens. Both receivers subscribe after the first
// publication and must find exactly one event, so earlier events are not replayed and one
// receiver's read does not use up the other's copy.
TEST(InterfaceCommands, PublishChangeReachesEveryReceiverOnce) {
  ManagedStates states;
  states.change_bus = std::make_shared<ChangeBus>();
  DispatchContext context{&states, nullptr};
  // No receiver: still null.
  EXPECT_EQ(answer_text(dispatch("publish_change", "{}", context)), "null");

  auto first = states.change_bus->subscribe();
  auto second = states.change_bus->subscribe();
  EXPECT_EQ(answer_text(dispatch("publish_change", "{}", context)), "null");
  for (auto* receiver : {&first, &second}) {
    auto event = receiver->try_recv();
    ASSERT_TRUE(event);
    EXPECT_EQ(records::to_text(*event), R"({"kind":"graph","action":"changed"})");
    EXPECT_FALSE(receiver->try_recv());
  }
}

// The states object exists but its bus pointer is unset. The command must answer with an error
// that names the field and the command instead of using the null pointer.
TEST(InterfaceCommands, PublishChangeWithoutTheBusRegistered) {
  ManagedStates states;
  DispatchContext context{&states, nullptr};
  EXPECT_EQ(answer_text(dispatch("publish_change", "{}", context)),
            "ERR state not managed for field `bus` on command `publish_change`. You must call `.manage()` before "
            "using this command");
}

// The tabs are inserted as b (order 2), then a (order 1), and must be listed as a, b. The inner
// block ends before the first dispatch so that the state lock is released for the commands.
TEST(InterfaceCommands, TabListSortedByOrder) {
  test::TempDir dir;
  ManagedStates states;
  states.app_state = std::make_shared<SharedAppState>();
  {
    auto state = states.app_state->lock();
    state->projects_dir = dir.path();
    for (auto [id, order] : {std::pair{"b", 2}, std::pair{"a", 1}}) {
      // A failed open ends the test through value(), since this loop has no other check on the
      // connection.
      auto conn = db::Connection::open(dir / (std::string(id) + ".db")).value();
      state->tabs.insert_or_assign(
          id, OpenTab{id, std::string("Tab ") + id, std::nullopt, static_cast<std::uint64_t>(order), std::move(conn),
                      std::nullopt, false});
    }
    // Only b gets a path and is active, so the expected text covers both a null and a set
    // savePath, and both values of isActive.
    state->tabs.at("b").save_path = "/g/b.tessarin";
    state->active_tab_id = "b";
  }
  DispatchContext context{&states, nullptr};
  const std::string expected =
      R"([{"id":"a","name":"Tab a","savePath":null,"order":1,"isActive":false,"dirty":false},)"
      R"({"id":"b","name":"Tab b","savePath":"/g/b.tessarin","order":2,"isActive":true,"dirty":false}])";
  EXPECT_EQ(answer_text(dispatch("get_tabs", "{}", context)), expected);
  EXPECT_EQ(answer_text(dispatch("recompute_active_tab_dirty", "{}", context)), expected);

  // A poisoned lock must come back as an ordinary error answer, not as an exception or a missing
  // answer.
  states.app_state->poison();
  EXPECT_EQ(answer_text(dispatch("get_tabs", "{}", context)), "ERR poisoned lock: another task failed inside");
}

class FileCommands : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // The rest is either empty or starts with its own comma, as in ,"bytes":[0,255]. The path is put
  // in unescaped, so file names here must not contain quotes or backslashes.
  std::string args(const std::string& name, const std::string& rest) const {
    return "{\"path\":\"" + path(name) + "\"" + rest + "}";
  }
};

// 0 and 255 are the ends of the accepted range. 256 and the string "1" make the whole call fail
// before the file is created, so a refused write leaves no empty file behind.
TEST_F(FileCommands, BinaryWriteTakesBytesZeroTo255Only) {
  auto d = dispatch("write_binary_file", args("two.bin", ",\"bytes\":[0,255]"));
  EXPECT_EQ(answer_text(d), "null");
  // The length is given because the first byte is zero; without it the expected string would end
  // there and be empty.
  EXPECT_EQ(test::read_file(dir / "two.bin"), std::string("\x00\xff", 2));

  EXPECT_FALSE(dispatch("write_binary_file", args("big.bin", ",\"bytes\":[256]")).answer);
  EXPECT_FALSE(dispatch("write_binary_file", args("str.bin", ",\"bytes\":[\"1\"]")).answer);
  EXPECT_FALSE(std::filesystem::exists(dir / "big.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir / "str.bin"));
}

TEST_F(FileCommands, TextAndEmptyWritesShareOneBody) {
  EXPECT_EQ(answer_text(dispatch("write_text_file", args("sub/t.txt", ",\"content\":\"h\\u00e9\""))), "null");
  EXPECT_EQ(test::read_file(dir / "sub/t.txt"), "h\xc3\xa9");
  EXPECT_EQ(answer_text(dispatch("write_text_file", args("e1", ",\"content\":\"\""))), "null");
  EXPECT_EQ(answer_text(dispatch("write_binary_file", args("e2", ",\"bytes\":[]"))), "null");
  EXPECT_TRUE(std::filesystem::exists(dir / "e1"));
  EXPECT_EQ(std::filesystem::file_size(dir / "e1"), 0u);
  EXPECT_EQ(std::filesystem::file_size(dir / "e2"), 0u);
}

// The file holds 61 ff, and the second byte is not valid UTF-8. The byte list shows it as 255,
// while the text read turns it into the replacement character ef bf bd. A limit of 1 stops before
// it, and a limit of 5 on a 2-byte file simply reads to the end.
TEST_F(FileCommands, ReadsAnswerByteListsAndText) {
  test::write_file(dir / "f", std::string("a\xff", 2));
  EXPECT_EQ(answer_text(dispatch("read_local_file", args("f", ""))), "[97,255]");
  EXPECT_EQ(answer_text(dispatch("read_text_file_head", args("f", ",\"maxBytes\":1"))), "\"a\"");
  EXPECT_EQ(answer_text(dispatch("read_text_file_head", args("f", ",\"maxBytes\":5"))), "\"a\xef\xbf\xbd\"");
  // A file that is no office document has no thumbnail, which is null and not an error.
  EXPECT_EQ(answer_text(dispatch("extract_office_thumbnail", args("f", ""))), "null");
  auto missing = dispatch("read_local_file", args("none", ""));
  ASSERT_FALSE(missing.answer);
  // The failure must come from reading the file, not from parsing the arguments.
  EXPECT_FALSE(missing.answer.error().starts_with("invalid args"));
}

// The log goes below XDG_DATA_HOME, so the variable points at the temporary directory for this one
// call. It is put back before the first check, so that a failed check cannot leave it changed for
// later tests.
TEST(InterfaceCommands, FrontendErrorIsLogged) {
  test::TempDir dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, because the pointer from getenv may no longer be valid once the variable
  // changes.
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  auto d = dispatch("log_frontend_error", R"({"message":"boom"})");
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(answer_text(d), "null");
  auto log = test::read_file(dir / "com.tessarin.dev/logs/frontend.log");
  // Only the end of the line is compared, since the message follows a bracketed prefix.
  EXPECT_TRUE(log.ends_with("] boom\n")) << log;
}

}  // namespace
}  // namespace tes::dispatch
