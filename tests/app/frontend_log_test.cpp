/*
 * Checks that each call appends one stamped record to logs/frontend.log under the data folder, and
 * that a folder that cannot be made comes back as an error.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/frontend_log.hpp"
#include "support/temp_dir.hpp"

namespace tes {
namespace {

// The brackets around the stamp are left to the patterns that use this, and the fraction is
// optional because a whole second has none.
const std::string kTime = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00)";

TEST(FrontendLog, AppendsOneRecordPerCall) {
  test::TempDir temp;
  const auto data = temp / "share" / "com.tessarin.dev";  // missing folders are created
  ASSERT_EQ(log_frontend_error(data, "ErrorBoundary: boom\n  at App"), Status{});
  const auto log = data / "logs" / "frontend.log";
  std::string first = test::read_file(log);
  EXPECT_TRUE(std::regex_match(first, std::regex("\\[" + kTime + "\\] ErrorBoundary: boom\n  at App\n"))) << first;

  ASSERT_EQ(log_frontend_error(data, ""), Status{});
  // Quotes, backslash and tab must reach the file unescaped; the pattern below doubles the
  // backslash just to match a single one.
  ASSERT_EQ(log_frontend_error(data, "unhandledrejection: \"x\" \\ \t"), Status{});
  std::string all = test::read_file(log);
  ASSERT_TRUE(all.starts_with(first));
  EXPECT_TRUE(std::regex_match(all.substr(first.size()), std::regex("\\[" + kTime + "\\] \n\\[" + kTime +
                                                                    "\\] unhandledrejection: \"x\" \\\\ \t\n")))
      << all;
  EXPECT_EQ(log_record("2026-03-05T14:07:09.250+00:00", "m"), "[2026-03-05T14:07:09.250+00:00] m\n");
}

TEST(FrontendLog, LogsFolderThatIsAFileFails) {
  test::TempDir dir;
  test::write_file(dir / "logs", "");
  EXPECT_EQ(log_frontend_error(dir.path(), "x").error(), "File exists (os error 17)");
  EXPECT_EQ(test::read_file(dir / "logs"), "");
}

}  // namespace
}  // namespace tes
