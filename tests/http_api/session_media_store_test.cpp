// The session media store on a real folder: file names from the id and the filtered
// extension, whole replacement, a folder made again when it went, a poisoned lock; and the
// content types by extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app_state.hpp"
#include "http_api/api_state.hpp"
#include "http_api/session_media_store.hpp"
#include "support/temp_dir.hpp"

namespace tes::http_api {
namespace {

// Stores media in a fresh temporary folder and checks the returned path, the bytes on disk and the
// error texts. A store call goes from the shared state, which holds the projects folder, to
// session-media below it, then to a name built from the id and the filtered extension. The failure
// test shows that the lock is taken before the folder is made. The content type test needs no
// state or disk, since that lookup works on the path text alone.
TEST(SessionMediaStore, NamesTheFileByIdAndFilteredExtension) {
  test::TempDir dir;
  ApiState state{nullptr, std::make_shared<SharedAppState>(AppState{"", dir / "projects", {}})};
  const std::string folder = (dir / "projects" / "session-media").string();
  struct Case {
    const char* ext;
    const char* name;
  } cases[] = {{"png", "X.png"},   {".JPG", "X.jpg"}, {"tar.gz", "X.targz"}, {"jpeg2000x", "X.jpeg2000"},
               {"é-mp4", "X.mp4"}, {"", "X"},         {"../", "X"},          {"a.b-c_d!e f9ghij", "X.abcdef9g"}};
  for (const auto& c : cases) {
    // The extension doubles as the content, so "../" must overwrite the empty file that "" left
    // under the same name X. Filtering keeps ASCII letters and digits and stops at eight:
    // "jpeg2000x" gives "jpeg2000". When nothing is left, no dot is added.
    auto stored = store_session_media(state, "X", c.ext, c.ext);
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(*stored, folder + "/" + c.name) << c.ext;
    EXPECT_EQ(test::read_file(*stored), c.ext);
  }
  // The filter itself keeps upper case; lowering, as in ".JPG" to "jpg", is a separate step of the
  // store.
  EXPECT_EQ(sanitize_media_extension("A.b-C_d!e f9ghij"), "AbCdef9g");

  // The same name again replaces the file whole; the folder comes back when it went.
  ASSERT_TRUE(store_session_media(state, "X", "png", "second"));
  EXPECT_EQ(test::read_file(folder + "/X.png"), "second");
  std::filesystem::remove_all(folder);
  auto again = store_session_media(state, "Y", "", "");
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(std::filesystem::is_regular_file(*again));
  EXPECT_EQ(std::filesystem::file_size(*again), 0u);
}

TEST(SessionMediaStore, FailuresWriteNothing) {
  test::TempDir dir;
  auto app = std::make_shared<SharedAppState>(AppState{"", dir.path(), {}});
  ApiState state{nullptr, app};
  app->poison();
  EXPECT_EQ(store_session_media(state, "X", "png", "b").error(), "poisoned lock: another task failed inside");
  EXPECT_FALSE(std::filesystem::exists(dir / "session-media"));
  // The poison would otherwise hide the folder error checked next.
  app->clear_poison();
  // A file where the folder should be.
  test::write_file(dir / "session-media", "");
  EXPECT_EQ(store_session_media(state, "X", "png", "b").error(), "Not a directory (os error 20)");
}

TEST(SessionMediaStore, ContentTypeByLastExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/m/photo.JPEG", "image/jpeg"},
      {"/m/clip.M4V", "video/mp4"},
      {"voice.m4a", "audio/mp4"},
      {"a.png", "image/png"},
      {"a.jpg", "image/jpeg"},
      {"a.gif", "image/gif"},
      {"a.webp", "image/webp"},
      {"a.svg", "image/svg+xml"},
      {"a.bmp", "image/bmp"},
      {"a.mp4", "video/mp4"},
      {"a.webm", "video/webm"},
      {"a.mov", "video/quicktime"},
      {"a.ogv", "video/ogg"},
      {"a.mp3", "audio/mpeg"},
      {"a.wav", "audio/wav"},
      {"a.ogg", "audio/ogg"},
      {"a.flac", "audio/flac"},
      {"archive.png.zip", "application/octet-stream"},
      {"/m/.png", "application/octet-stream"},
      {"name.", "application/octet-stream"},
      {"folder.png/file", "application/octet-stream"},
      {"..", "application/octet-stream"},
      {"X", "application/octet-stream"},
      {"a.p\xffng", "application/octet-stream"},
  };
  // The last extension of the last path component decides, in any letter case. The leading dot of
  // ".png" starts a name, not an extension.
  for (const auto& c : cases) EXPECT_EQ(mime_type_for_path(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace tes::http_api
