/*
 * Runs tables of addresses through two yes-or-no checks and a decoder of file addresses, and a few
 * paths through the content type lookup. The refused rows fix where a scheme or host has to end.
 */
#include "shell_core/urls.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell_core/mime_type.hpp"

namespace tes::shell {
namespace {

TEST(Urls, OwnPageIsOurSchemeOnLocalhostOnly) {
  EXPECT_TRUE(is_own_page("tessarin://localhost/index.html"));
  EXPECT_TRUE(is_own_page("tessarin://localhost/"));
  // The slash after the host is required, which also keeps localhost.evil from passing as
  // localhost.
  for (auto uri : {"tessarin://localhost", "tessarin://evil/index.html", "tessarin://localhost.evil/",
                   "https://localhost/", "tessarin-file://localhost/%2Fetc", "about:blank", ""})
    EXPECT_FALSE(is_own_page(uri)) << uri;
}

TEST(Urls, OpenerAllowsFourSchemes) {
  for (auto url : {"https://example.org/a", "http://x", "mailto:ann@example.org", "tel:+123"})
    EXPECT_TRUE(opener_allows(url)) << url;
  // Schemes match in lower case, and http needs its two slashes.
  for (auto url :
       {"file:///etc/passwd", "ftp://example.org/", "javascript:alert(1)", "HTTPS://x", "http:x", "/usr/bin/true", ""})
    EXPECT_FALSE(opener_allows(url)) << url;
}

TEST(Urls, LocalFilePathDecodesEncodedAbsolutePaths) {
  struct Case {
    std::string_view uri;
    std::optional<std::string> path;
  };
  // A raw ?t=3 is dropped as a query, while %3F stays in the path as a question mark. An encoded
  // NUL, a cut-off or non-hex escape and a path that is not absolute give nullopt.
  const Case cases[] = {
      {"tessarin-file://localhost/%2Fhome%2Fann%2Fclip%20one.mp4", "/home/ann/clip one.mp4"},
      {"tessarin-file://localhost/%2Ftmp%2Fa%23b%3Fc", "/tmp/a#b?c"},
      {"tessarin-file://localhost/%2Ftmp%2Fv.webm?t=3", "/tmp/v.webm"},
      {"tessarin-file://localhost/%2Fdata%2F%C3%A9t%C3%A9.png", "/data/\xC3\xA9t\xC3\xA9.png"},
      {"tessarin-file://localhost/relative%2Fpath", std::nullopt},
      {"tessarin-file://localhost/%2Ftmp%00x", std::nullopt},
      {"tessarin-file://localhost/%2Ftmp%2", std::nullopt},
      {"tessarin-file://localhost/%zz", std::nullopt},
      {"tessarin-file://other/%2Ftmp", std::nullopt},
      {"tessarin://localhost/%2Ftmp", std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(local_file_path(c.uri), c.path) << c.uri;
}

TEST(Urls, ContentTypesByExtension) {
  EXPECT_EQ(mime_type_for_path("/index.html"), "text/html");
  EXPECT_EQ(mime_type_for_path("/assets/app-1a2b.js"), "text/javascript");
  EXPECT_EQ(mime_type_for_path("/assets/pdf.worker.min.mjs"), "text/javascript");
  EXPECT_EQ(mime_type_for_path("/home/a/Clip.MP4"), "video/mp4");
  // The dot in a.b belongs to a folder, so README has no extension and gets the fallback type.
  EXPECT_EQ(mime_type_for_path("/home/a.b/README"), "application/octet-stream");
}

}  // namespace
}  // namespace tes::shell
