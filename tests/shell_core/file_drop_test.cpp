#include "shell_core/file_drop.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tes::shell {
namespace {

TEST(FileDrop, FileUriPathDecodesLocalFilesOnly) {
  struct Case {
    std::string_view uri;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"file:///home/ann/a.png", "/home/ann/a.png"},
      {"file://localhost/tmp/clip%20one.mp4", "/tmp/clip one.mp4"},
      {"FILE:///tmp/%C3%A9t%C3%A9.png", "/tmp/\xC3\xA9t\xC3\xA9.png"},
      {"file:/tmp/short.txt", "/tmp/short.txt"},
      {"file://server/share/a.png", std::nullopt},
      {"file://", std::nullopt},
      {"file:relative/a.png", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"file:///tmp/a%2", std::nullopt},
      {"https://example.com/a.png", std::nullopt},
      {"fil:///tmp/a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(file_uri_path(c.uri), c.path) << c.uri;
}

TEST(FileDrop, AListWithoutFileUrisGoesOnToThePage) {
  using Paths = std::vector<std::string>;
  struct Case {
    std::vector<std::string> uris;
    std::optional<Paths> paths;
  };
  const Case cases[] = {
      {{"https://example.com/docs/My%20Page"}, std::nullopt},
      {{"https://example.com/a.png", "mailto:ann@example.org"}, std::nullopt},
      {{}, std::nullopt},
      {{"file:///tmp/a.png", "file:///tmp/b.png"}, Paths{"/tmp/a.png", "/tmp/b.png"}},
      // A file drag keeps its local files and leaves out what is not one.
      {{"https://example.com/x", "file:///tmp/c.pdf", "file://server/d.png"}, Paths{"/tmp/c.pdf"}},
      // Still a file drag, though no path could be read: it ends with no paths rather than as a link.
      {{"file://server/d.png"}, Paths{}},
  };
  for (const auto& c : cases) EXPECT_EQ(dropped_file_paths(c.uris), c.paths) << c.uris.size();
}

}  // namespace
}  // namespace tes::shell
