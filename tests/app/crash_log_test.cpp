/*
 * Checks that a Panic is appended to the crash log and echoed to stderr with its time and source
 * location, and that other exceptions can be turned into a Panic. The tests capture stderr to
 * compare the two copies, and a file size limit of zero plays the full disk.
 */
#include "app/crash_log.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <regex>
#include <source_location>
#include <stdexcept>
#include <string>

#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace tes {
namespace {

using test::read_file;
using test::TempDir;

TEST(CrashLog, AppendsOneRecordPerErrorWithTimeAndLocation) {
  TempDir dir;
  auto log = dir.path() / "crash.log";
  // Both panics are given this one location, so the expected text can be built from it. The second
  // has no message, and its record then ends after the column without a colon.
  auto at = std::source_location::current();
  testing::internal::CaptureStderr();
  write_crash_log(log, Panic("Failed to setup app: boom\nsecond line", at));
  write_crash_log(log, Panic(at));
  auto err = testing::internal::GetCapturedStderr();

  auto text = read_file(log);
  std::string where = std::string(at.file_name()) + ":" + std::to_string(at.line()) + ":" + std::to_string(at.column());
  // The clock decides whether the fraction has 3, 6, 9 or no digits. Replacing the whole stamp by
  // "[T] " leaves text that can be compared exactly.
  std::regex time(R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00\] )");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, time));
  EXPECT_EQ(m.position(0), 0);
  auto records = std::regex_replace(text, time, "[T] ");
  EXPECT_EQ(records, "[T] panicked at " + where + ":\nFailed to setup app: boom\nsecond line\n" + "[T] panicked at " +
                         where + "\n");
  // The error stream gets each record followed by an empty line.
  EXPECT_EQ(std::regex_replace(err, time, "[T] "), "[T] panicked at " + where +
                                                       ":\nFailed to setup app: boom\nsecond line\n\n" +
                                                       "[T] panicked at " + where + "\n\n");
}

TEST(CrashLog, MissingFolderLosesOnlyTheFileRecord) {
  TempDir dir;
  auto log = dir.path() / "logs" / "crash.log";
  testing::internal::CaptureStderr();
  write_crash_log(log, Panic("lost"));
  auto err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "logs"));
  EXPECT_NE(err.find(":\nlost\n\n"), std::string::npos);
}

TEST(CrashLog, AFullDiskLeavesNoEmptyLog) {
  TempDir dir;
  auto log = dir.path() / "crash.log";
  {
    // The limit holds for this block alone, so the test can write its own file afterwards. Under
    // it a file can be created but not filled, which would leave an empty log if nothing removed
    // it.
    test::FileSizeLimit full(0);
    write_crash_log(log, Panic("database or disk is full"));  // the record still goes to stderr
  }
  EXPECT_FALSE(std::filesystem::exists(log));
  // An existing log is kept as it was when a record does not fit.
  test::write_file(log, "earlier\n");
  {
    test::FileSizeLimit full(0);
    write_crash_log(log, Panic("again"));
  }
  EXPECT_EQ(read_file(log), "earlier\n");
}

TEST(CrashLog, ExceptionsBecomePanicsKeepingTheirOwnLocation) {
  auto at = std::source_location::current();
  // The location was taken one line above, so a Panic that recorded the place of its own
  // construction or conversion would show another line.
  auto p = panic_from_exception(std::make_exception_ptr(Panic("inner", at)));
  EXPECT_EQ(p.where().line(), at.line());
  EXPECT_EQ(p.message(), "inner");
  EXPECT_EQ(panic_from_exception(std::make_exception_ptr(std::runtime_error("plain"))).message(), "plain");
  // A thrown int carries no text, so the message is absent, not empty.
  EXPECT_EQ(panic_from_exception(std::make_exception_ptr(42)).message(), std::nullopt);
}

}  // namespace
}  // namespace tes
