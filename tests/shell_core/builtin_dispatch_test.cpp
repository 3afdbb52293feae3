/*
 * Checks that the built-in dispatcher answers the one command tried here through its callback and
 * returns false for other names, leaving them to its caller.
 */
#include "shell_core/command_handler.hpp"

#include <gtest/gtest.h>

namespace tes::shell {
namespace {

TEST(BuiltinDispatch, AnswersBuildInfoWhateverThePayload) {
  // The payload is not looked at, so even null or an array is accepted. The result is read right
  // after the call, so the callback must run before it returns.
  for (auto args : {"{}", "null", "[1,2]", "{\"x\":1}"}) {
    std::optional<Result<std::string>> got;
    EXPECT_TRUE(builtin_dispatch("get_build_info", args, [&](Result<std::string> r) { got = std::move(r); }));
    ASSERT_TRUE(got && *got) << args;
    EXPECT_EQ(**got, R"({"version":"0.9.13","buildDate":"2026-06-16"})");
  }
}

TEST(BuiltinDispatch, LeavesUnknownNamesToTheShell) {
  // Names match exactly, with no trimming or case folding.
  for (auto name : {"get_build_inf", "Get_build_info", "get_build_info ", "", "shell:dialog_open"}) {
    bool answered = false;
    EXPECT_FALSE(builtin_dispatch(name, "{}", [&](Result<std::string>) { answered = true; })) << name;
    EXPECT_FALSE(answered);
  }
  EXPECT_EQ(command_not_found("Get_build_info"), "Command Get_build_info not found");
}

}  // namespace
}  // namespace tes::shell
