/*
 * Checks reading, writing and thumbnail extraction on real files in a temporary folder that each
 * test gets for itself. Tests place their input with put or make_zip, pass the returned path to
 * the function under test, and look at the result through slurp or the returned value. Read and
 * write failures are compared as exact system error texts, whereas a thumbnail that cannot be had
 * is just an empty result without a reason.
 */
#include "commands/files.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using tes::extract_office_thumbnail;
using tes::read_local_file;
using tes::read_text_file_head;
using tes::write_binary_file;
using tes::write_text_file;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Returns the full path, so that a call can create its input file right in the argument list.
  std::string put(const std::string& name, std::string_view content) const {
    tes::test::write_file(path(name), std::string(content));
    return path(name);
  }

  static std::string slurp(const std::string& p) { return tes::test::read_file(p); }

  // A ZIP archive with the given entries, stored uncompressed, made with libzip's writer.
  std::string make_zip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path(name).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (auto& [entry, content] : entries) {
      // The last argument 0 leaves the buffer with the caller, and libzip reads it only when the
      // archive is closed. The strings in entries therefore have to outlive the zip_close below,
      // which they do as the loop binds them by reference.
      zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
      const zip_int64_t index = zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
      EXPECT_GE(index, 0);
      // Stored, so that a test can find and spoil an entry's bytes in the archive.
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // Closing is what writes the archive to disk; before this there is no file that a test could
    // open.
    EXPECT_EQ(zip_close(archive), 0);
    return path(name);
  }

  tes::test::TempDir temp_;
  // Refers into temp_, so it has to be declared after it: members are initialized in declaration
  // order.
  const fs::path& dir_ = temp_.path();
};

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST_F(FilesTest, ReadLocalFileAnswersEveryByte) {
  // The length is given because the content starts with a NUL byte, at which a plain literal would
  // end. The literal is split because a, b and c are hex digits and would otherwise be taken into
  // the \xfe escape.
  const std::string content(
      "\x00\x01\xff\xfe"
      "abc",
      7);
  EXPECT_EQ(read_local_file(put("bin", content)).value(), bytes_of(content));
  EXPECT_EQ(read_local_file(put("empty", "")).value(), std::vector<std::uint8_t>{});
}

TEST_F(FilesTest, ReadFailuresAnswerTheSystemText) {
  EXPECT_EQ(read_local_file(path("missing")).error(), "No such file or directory (os error 2)");
  EXPECT_EQ(read_text_file_head(path("missing"), 10).error(), "No such file or directory (os error 2)");
  EXPECT_EQ(read_local_file(dir_.string()).error(), "Is a directory (os error 21)");
}

TEST_F(FilesTest, TextHeadDecodesWhatOneReadGives) {
  struct Case {
    std::string content;
    std::uint64_t max_bytes;
    std::string expected;
  };
  const std::string big(1'000'100, 'x');
  // The limit counts bytes, not characters: 2 bytes of the first text are "h" and the lead byte of
  // a two-byte character, which becomes one replacement. A cut but valid beginning gives one
  // replacement in all, as E2 82 before "z" does. Bytes that can begin no valid character give one
  // each, so ED A0 80 gives three.
  const std::vector<Case> cases = {
      {"h\u00e9llo", 2, "h\uFFFD"},  // cut inside a two-byte character
      {"h\u00e9llo", 3, "h\u00e9"},
      {"0123456789", 4000, "0123456789"},  // shorter than asked for
      {"0123456789", 0, ""},
      {"a\U0001F600", 4, "a\uFFFD"},                         // three of four bytes: one replacement
      {"\xC0\x80z", 10, "\uFFFD\uFFFDz"},                    // overlong lead, lone continuation
      {"\xED\xA0\x80", 10, "\uFFFD\uFFFD\uFFFD"},            // surrogate half
      {"\xF4\x90\x80\x80", 10, "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x82z\xF0\x9F\x98\x80", 10, "\uFFFDz\U0001F600"},
      {big, 2'000'000, std::string(1'000'000, 'x')},  // capped at 1,000,000 bytes
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    auto got = read_text_file_head(put("head" + std::to_string(i), c.content), c.max_bytes);
    ASSERT_TRUE(got.has_value()) << i << ": " << got.error();
    EXPECT_EQ(*got, c.expected) << "case " << i;
  }
}

TEST_F(FilesTest, WritesCreateMissingFoldersAndReplaceContent) {
  const std::string target = path("a/b/c/out.bin");
  // Holds 0 and 255, so that neither an end at a NUL byte nor a text conversion could go
  // unnoticed.
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
  ASSERT_TRUE(write_binary_file(target, bytes).has_value());
  EXPECT_EQ(slurp(target), std::string("\x00\x01\x02\xff", 4));

  ASSERT_TRUE(write_text_file(target, "caf\u00e9").has_value());
  EXPECT_EQ(slurp(target), "caf\u00e9");
  ASSERT_TRUE(write_text_file(target, "").has_value());
  EXPECT_EQ(slurp(target), "");
}

TEST_F(FilesTest, WriteReplacesTheFileAtomically) {
  // A reader that opened the old file keeps its whole old content: the new bytes go to a
  // new file that is renamed over the target, never written into the old one in place.
  const std::string target = put("doc.csv", "old,content\n");
  // Opened before the write but read only after it, so the content comes from the file that the
  // stream still holds.
  std::ifstream reader(target, std::ios::binary);
  ASSERT_TRUE(write_text_file(target, "new\n").has_value());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old,content\n");
  EXPECT_EQ(slurp(target), "new\n");
  // No temporary file is left beside it.
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"doc.csv"});
}

TEST_F(FilesTest, WriteFailuresAnswerTheSystemText) {
  const std::string file = put("plain", "x");
  // A folder part that is a file.
  EXPECT_EQ(write_text_file(file + "/inner.txt", "y").error(), "Not a directory (os error 20)");
  // The target is a folder.
  fs::create_directory(path("folder"));
  EXPECT_EQ(write_text_file(path("folder"), "y").error(), "Is a directory (os error 21)");
  // The failed write below "plain" must not have replaced the file that stood in the way of a
  // folder.
  EXPECT_EQ(slurp(file), "x");
}

TEST_F(FilesTest, APathHoldingANulByteIsRefused) {
  // The system calls would see only the part before the NUL: "kept" must stay untouched.
  const std::string kept = put("kept", "old");
  // The NUL is added as a one-character string, since a literal "\0tail" would be taken as empty.
  const std::string nul_path = kept + std::string(1, '\0') + "tail";
  const std::string invalid = "Invalid argument (os error 22)";
  EXPECT_EQ(read_local_file(nul_path).error(), invalid);
  EXPECT_EQ(read_text_file_head(nul_path, 10).error(), invalid);
  EXPECT_EQ(write_text_file(nul_path, "new").error(), invalid);
  EXPECT_EQ(write_binary_file(nul_path, bytes_of("new")).error(), invalid);
  EXPECT_EQ(slurp(kept), "old");
  // The part before the NUL is a good archive with a thumbnail, so a path cut there would give a
  // result instead of nothing.
  const std::string zip = make_zip("thumb.docx", {{"docProps/thumbnail.png", "P"}});
  EXPECT_FALSE(extract_office_thumbnail(zip + std::string(1, '\0') + "x").has_value());
}

TEST_F(FilesTest, OfficeThumbnailTakesTheFirstNonEmptyEntry) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> entries;
    std::optional<std::string> expected;
  };
  // The order of preference is the function's, not the archive's: in the third case the png is
  // stored first, yet the jpeg is taken. An empty entry counts as absent and the search goes on,
  // as from .jpeg to .jpg in the second case. Entry names have to match in case.
  const std::vector<Case> cases = {
      {{{"word/document.xml", "<w/>"}, {"docProps/thumbnail.png", "PNGDATA"}}, "PNGDATA"},
      {{{"docProps/thumbnail.jpeg", ""}, {"docProps/thumbnail.jpg", "JPG"}}, "JPG"},
      {{{"docProps/thumbnail.png", "P"}, {"docProps/thumbnail.jpeg", "JPEG"}}, "JPEG"},
      {{{"docprops/thumbnail.png", "case differs"}}, std::nullopt},
      {{{"docProps/thumbnail.jpeg", ""}}, std::nullopt},
      {{{"other.txt", "x"}}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto got = extract_office_thumbnail(make_zip("doc" + std::to_string(i) + ".docx", cases[i].entries));
    if (cases[i].expected) {
      ASSERT_TRUE(got.has_value()) << "case " << i;
      EXPECT_EQ(*got, bytes_of(*cases[i].expected)) << "case " << i;
    } else {
      EXPECT_FALSE(got.has_value()) << "case " << i;
    }
  }
}

TEST_F(FilesTest, OfficeThumbnailOfNoArchiveIsNothing) {
  EXPECT_FALSE(extract_office_thumbnail(path("missing.docx")).has_value());
  EXPECT_FALSE(extract_office_thumbnail(put("text.docx", "not a zip at all")).has_value());
  EXPECT_FALSE(extract_office_thumbnail(dir_.string()).has_value());
}

TEST_F(FilesTest, OfficeThumbnailWithBadCrcIsPassedOver) {
  // Corrupt the stored jpeg's bytes; the png after it still answers.
  const std::string zip =
      make_zip("bad.docx", {{"docProps/thumbnail.jpeg", "JPEGJPEGJPEG"}, {"docProps/thumbnail.png", "PNG"}});
  std::string raw = slurp(zip);
  const auto at = raw.find("JPEGJPEGJPEG");
  ASSERT_NE(at, std::string::npos);
  // One byte changes and the length stays, so the archive's structure is still valid and only the
  // entry's checksum no longer fits. The search text is in capitals and cannot match the entry's
  // name.
  raw[at] = 'X';
  tes::test::write_file(zip, raw);
  auto got = extract_office_thumbnail(zip);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, bytes_of("PNG"));
}

}  // namespace
