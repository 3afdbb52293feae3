/*
 * Exercises the atomic file writer on a real temporary folder: content, permission bits, symbolic
 * links, failures and the clean-up of temporary files. Each test gets a fresh folder, and counting
 * its entries reveals any temporary file left behind. Failures are provoked through the operating
 * system, with folder permissions and a file size limit, so those settings must be put back before
 * a test goes on.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>
#include <system_error>

#include "util/file_write.hpp"

namespace fs = std::filesystem;

namespace {

class FileWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
    std::string pattern = (fs::temp_directory_path() / "tessarin-write-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // A test that stops while the folder is read-only would leave it impossible to empty, so the
    // owner's rights come back first. The error_code overloads keep clean-up from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static mode_t bits(const fs::path& p) {
    struct stat st{};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
    return st.st_mode & 07777;
  }
  // Hidden files are counted too, which matters because the temporary names begin with a dot.
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  fs::path dir_;
};

TEST_F(FileWrite, CreatesAndReplacesWholeFiles) {
  const fs::path file = dir_ / "tabs.json";
  ASSERT_TRUE(tes::write_file_atomic(file, "first version, longer"));
  EXPECT_EQ(read(file), "first version, longer");
  // The second text is shorter on purpose: remains of the first would show if the old file were
  // overwritten without being cut.
  ASSERT_TRUE(tes::write_file_atomic(file, "second"));
  EXPECT_EQ(read(file), "second");
  // The explicit length of 5 keeps the leading zero byte, which would otherwise end the string at
  // once.
  ASSERT_TRUE(tes::write_file_atomic(file, std::string("\0bin\xff", 5)));
  EXPECT_EQ(read(file), std::string("\0bin\xff", 5));
  EXPECT_EQ(entries(), 1u);  // no temporary file left behind
}

TEST_F(FileWrite, ModeForSecretsAndKeptModeOnReplace) {
  const fs::path secret = dir_ / "api_config.json";
  ASSERT_TRUE(tes::write_file_atomic(secret, "{}", 0600));
  EXPECT_EQ(bits(secret), 0600u);
  ASSERT_TRUE(tes::write_file_atomic(secret, "{\"a\":1}", 0600));
  EXPECT_EQ(bits(secret), 0600u);

  const fs::path shared = dir_ / "graph.tessarin";
  ASSERT_TRUE(tes::write_file_atomic(shared, "a"));
  ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
  // No mode is passed here, so the 0640 set by hand must be carried over from the replaced file.
  ASSERT_TRUE(tes::write_file_atomic(shared, "b"));
  EXPECT_EQ(bits(shared), 0640u);
}

TEST_F(FileWrite, ReplacesTheTargetOfASymbolicLink) {
  const fs::path real = dir_ / "real.tessarin";
  const fs::path link = dir_ / "link.tessarin";
  ASSERT_TRUE(tes::write_file_atomic(real, "old"));
  fs::create_symlink(real, link);
  ASSERT_TRUE(tes::write_file_atomic(link, "new"));
  // Renaming a temporary file onto the link's own path would have replaced the link, so the writer
  // has to work on what it points to.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(real), "new");
}

TEST_F(FileWrite, FailuresKeepTheOldFileAndLeaveNoTemporary) {
  EXPECT_EQ(tes::write_file_atomic(dir_ / "missing" / "x.json", "x").error(), "No such file or directory (os error 2)");

  const fs::path file = dir_ / "recent.json";
  ASSERT_TRUE(tes::write_file_atomic(file, "kept"));
  if (::geteuid() != 0) {  // root writes through folder permissions
    // Without write permission on the folder no temporary file can be created in it, although the
    // old file itself stays writable.
    ASSERT_EQ(::chmod(dir_.c_str(), 0500), 0);
    EXPECT_EQ(tes::write_file_atomic(file, "lost").error(), "Permission denied (os error 13)");
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    EXPECT_EQ(read(file), "kept");
  }

  // A folder in the way is refused.
  const fs::path folder = dir_ / "taken";
  fs::create_directory(folder);
  EXPECT_EQ(tes::write_file_atomic(folder, "x").error(), "Is a directory (os error 21)");
  // The two entries are recent.json and the folder in the way.
  EXPECT_EQ(entries(), 2u);

  // A write that fails midway (file size limit) removes the temporary file.
  struct rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default SIGXFSZ ends the process. Once ignored, the write fails with an error instead.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered; with the hard limit untouched, an unprivileged process may
  // raise it again.
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is checked only after the limit is lifted, since the limit applies to all files
  // this process writes.
  const auto result = tes::write_file_atomic(file, "far longer than four bytes");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result.error(), "File too large (os error 27)");
  EXPECT_EQ(read(file), "kept");
  EXPECT_EQ(entries(), 2u);
}

// What a write killed midway leaves beside the file (".{name}.{12 hex}.tmp") goes with the
// next write of that file; nothing else does, also not the temporary files of other files.
TEST_F(FileWrite, ANextWriteRemovesLeftoversOfItsOwnFileOnly) {
  const fs::path file = dir_ / "map.tessarin";
  ASSERT_TRUE(tes::write_file_atomic(file, "first"));
  const char* ours[] = {".map.tessarin.0123456789ab.tmp", ".map.tessarin.ffffffffffff.tmp"};
  const char* kept[] = {
      ".map.tessarin.0123456789AB.tmp",    // not our writer's digits
      ".map.tessarin.0123456789a.tmp",     // one digit short
      ".map.tessarin.0123456789abc.tmp",   // one too many
      "map.tessarin.0123456789ab.tmp",     // not hidden
      ".map.tessarin.tmp",                 // no tag
      ".other.tessarin.0123456789ab.tmp",  // another file's
      ".map.tessarin.0123456789ab.tmp.keep",
  };
  // Each temporary stream closes at the end of its statement, so the file is complete before the
  // writer runs.
  for (auto name : ours) std::ofstream(dir_ / name) << std::string(4096, 'x');
  for (auto name : kept) std::ofstream(dir_ / name) << "keep";
  fs::create_directory(dir_ / ".map.tessarin.aaaaaaaaaaaa.tmp");  // a folder is not one of ours
  // The link's target does not exist, so the later check must look at the link itself and not
  // follow it.
  fs::create_symlink(dir_ / "elsewhere", dir_ / ".map.tessarin.bbbbbbbbbbbb.tmp");
  ASSERT_TRUE(tes::write_file_atomic(file, "second"));
  EXPECT_EQ(read(file), "second");
  for (auto name : ours) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  for (auto name : kept) EXPECT_EQ(read(dir_ / name), "keep") << name;
  EXPECT_TRUE(fs::is_directory(dir_ / ".map.tessarin.aaaaaaaaaaaa.tmp"));
  EXPECT_TRUE(fs::is_symlink(dir_ / ".map.tessarin.bbbbbbbbbbbb.tmp"));

  // The same on its own, as at start-up, and through a link to the file.
  for (auto name : ours) std::ofstream(dir_ / name) << "x";
  fs::create_symlink(file, dir_ / "link.tessarin");
  // The leftovers carry the name map.tessarin, so they are found only if the link is resolved
  // before the names are compared.
  tes::remove_leftover_temp_files(dir_ / "link.tessarin");
  for (auto name : ours) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  EXPECT_EQ(read(file), "second");
  tes::remove_leftover_temp_files(dir_ / "missing-folder" / "x.tessarin");  // nothing to do, no failure
}

// Covers both ways to pass an error, a plain errno number and a std::error_code, which share one
// text format.
TEST(OsErrorText, SystemMessageAndNumber) {
  EXPECT_EQ(tes::os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(tes::os_error_text(std::error_code(EACCES, std::system_category())), "Permission denied (os error 13)");
}

}  // namespace
