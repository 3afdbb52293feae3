/*
 * Checks how the embedding settings are loaded from embed_config.json in a folder, and when that
 * file is written. Each test prepares the file in a temporary folder, calls load_embed_config and
 * then looks at both the returned settings and the file left on disk. A missing or invalid file is
 * replaced by the defaults, a valid one stays byte for byte, and an unreadable one is kept
 * although the defaults are returned.
 */
#include "embeddings/embed_config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using tes::EmbedConfig;
using tes::load_embed_config;

namespace {

// Compared byte for byte with the written file, so the indentation, the key order and the absence
// of a final newline all count.
const std::string kDefaultText =
    "{\n"
    "  \"enabled\": false,\n"
    "  \"url\": \"http://127.0.0.1:11434/v1/embeddings\",\n"
    "  \"model\": \"nomic-embed-text\",\n"
    "  \"apiKey\": \"\"\n"
    "}";

class EmbedConfigTest : public ::testing::Test {
 protected:
  void put(std::string_view text) { tes::test::write_file(file_, std::string(text)); }
  std::string content() const { return tes::test::read_file(file_); }
  // Only the permission bits are kept. If stat fails, the zeroed struct gives 0, which cannot pass
  // for the expected 0600.
  mode_t mode() const {
    struct stat st{};
    ::stat(file_.c_str(), &st);
    return st.st_mode & 0777;
  }

  // Members are initialised in this order: dir_ refers into temp_, and file_ is built from dir_,
  // so the three must not be rearranged.
  tes::test::TempDir temp_;
  const fs::path& dir_ = temp_.path();
  const fs::path file_ = dir_ / "embed_config.json";
};

bool is_default(const EmbedConfig& c) {
  return !c.enabled && c.url == "http://127.0.0.1:11434/v1/embeddings" && c.model == "nomic-embed-text" &&
         c.api_key.empty();
}

TEST_F(EmbedConfigTest, AMissingFileIsCreatedWithTheDefaultsForItsOwnerOnly) {
  EXPECT_TRUE(is_default(load_embed_config(dir_)));
  EXPECT_EQ(content(), kDefaultText);
  // The file can hold an API key, so only its owner may read or write it.
  EXPECT_EQ(mode(), 0600u);
  EXPECT_EQ(tes::embed_config_file_text(tes::default_embed_config()), kDefaultText);
}

TEST_F(EmbedConfigTest, AValidFileIsReadAndLeftAsItIs) {
  struct Case {
    std::string text;
    EmbedConfig expected;
  };
  // An object may have its keys in any order and extra ones besides; an array is read by position
  // as enabled, url, model, key. The key may be left out in both forms and is then empty, and
  // blanks after the value are accepted.
  const std::vector<Case> cases = {
      {R"({"enabled":true,"url":"http://h/e","model":"x","apiKey":"k1"})", {true, "http://h/e", "x", "k1"}},
      {R"({"model":"x","url":"u","enabled":false,"other":[1,{"a":2}]})", {false, "u", "x", ""}},
      {R"([true,"u","x"])", {true, "u", "x", ""}},
      {"[false,\"u\",\"x\",\"k\"]\n\t ", {false, "u", "x", "k"}},
  };
  for (const auto& c : cases) {
    put(c.text);
    const EmbedConfig got = load_embed_config(dir_);
    EXPECT_EQ(got.enabled, c.expected.enabled) << c.text;
    EXPECT_EQ(got.url, c.expected.url) << c.text;
    EXPECT_EQ(got.model, c.expected.model) << c.text;
    EXPECT_EQ(got.api_key, c.expected.api_key) << c.text;
    // Loading does not rewrite a valid file, so unknown keys and the user's layout survive.
    EXPECT_EQ(content(), c.text);
  }
}

TEST_F(EmbedConfigTest, AnInvalidFileIsReplacedByTheDefaults) {
  for (const std::string text : {
           R"({"url":"u","model":"x"})",                                    // enabled missing
           R"({"enabled":true,"model":"x"})",                               // url missing
           R"({"enabled":true,"url":"u"})",                                 // model missing
           R"({"enabled":"yes","url":"u","model":"x"})",                    // wrong kind
           R"({"enabled":true,"enabled":true,"url":"u","model":"x"})",      // key twice
           "\xEF\xBB\xBF{\"enabled\":true,\"url\":\"u\",\"model\":\"x\"}",  // byte-order mark
           R"({"enabled":true,"url":"u","model":"x"} {})",                  // text after the value
           R"([true,"u"])",                                                 // array too short
           "{not json",
           "",
       }) {
    put(text);
    EXPECT_TRUE(is_default(load_embed_config(dir_))) << text;
    EXPECT_EQ(content(), kDefaultText) << text;
    // The file was first made by put(), so this shows that replacing the content also leaves the
    // owner-only mode.
    EXPECT_EQ(mode(), 0600u) << text;
  }
}

TEST_F(EmbedConfigTest, AFileThatCannotBeReadIsNotOverwritten) {
  // A folder in the file's place cannot be read as a file (also when running as root).
  fs::create_directory(file_);
  // The inner folder would vanish if the loader cleared the path to make room for its defaults.
  fs::create_directory(file_ / "keep");
  EXPECT_TRUE(is_default(load_embed_config(dir_)));
  EXPECT_TRUE(fs::is_directory(file_ / "keep"));

  fs::remove_all(file_);
  // Root can read a file whatever its permission bits say, so this half would not test anything
  // there.
  if (::geteuid() != 0) {
    put(R"({"enabled":true,"url":"u","model":"x","apiKey":"mine"})");
    fs::permissions(file_, fs::perms::none);
    EXPECT_TRUE(is_default(load_embed_config(dir_)));
    // Reading is allowed again so that content() can check that the text, with its key, is intact.
    fs::permissions(file_, fs::perms::owner_read);
    EXPECT_EQ(content(), R"({"enabled":true,"url":"u","model":"x","apiKey":"mine"})");
  }
}

TEST_F(EmbedConfigTest, AFailingWriteOfTheDefaultsIsNotReported) {
  // The parent folders do not exist and are not created; the caller still gets usable defaults and
  // no sign of the failed write.
  EXPECT_TRUE(is_default(load_embed_config(dir_ / "no" / "such" / "folder")));
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

}  // namespace
