/*
 * Checks that compressed assets are found by exact path and come back as their original bytes. The
 * first two tests compress text at run time with Brotli, build a small table from it and query an
 * EmbeddedAssets over that table, first with sound entries and then with damaged ones. The last
 * test walks the built-in table through the same get() call and compares the results with the
 * sizes that the table declares.
 */
#include "assets/embedded_assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tes {
namespace {

std::string compress(const std::string& raw) {
  // size goes in as the capacity of the buffer and comes back from the encoder as the number of
  // bytes written, hence the resize below.
  std::size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 16;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                    reinterpret_cast<const uint8_t*>(raw.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

TEST(EmbeddedAssets, LooksUpByPathAndDecompresses) {
  std::string css = "body { color: #f2a93b; }\n", html = "<!doctype html><p>hi</p>";
  // The length is given because the bytes start with a NUL; without it the string would end up
  // empty.
  std::string binary("\0\x01\xff\x00", 4);
  auto c_css = compress(css), c_html = compress(html), c_bin = compress(binary), c_empty = compress("");
  const AssetEntry table[] = {
      {"/app.css", c_css, css.size()},
      {"/bytes.bin", c_bin, binary.size()},
      {"/empty.txt", c_empty, 0},
      {"/index.html", c_html, html.size()},
  };
  EmbeddedAssets assets(table);
  EXPECT_EQ(assets.get("/index.html"), html);
  EXPECT_EQ(assets.get("/app.css"), css);
  EXPECT_EQ(assets.get("/bytes.bin"), binary);
  EXPECT_EQ(assets.get("/empty.txt"), "");
  // Near misses: no leading slash, a shortened name, another letter case and a trailing slash must
  // not match.
  for (auto missing : {"index.html", "/index.htm", "/", "", "/APP.css", "/app.css/"})
    EXPECT_EQ(assets.get(missing), std::nullopt) << missing;
  EXPECT_EQ(assets.entries().size(), 4u);
}

TEST(EmbeddedAssets, DataThatCannotBeDecompressedGivesNothing) {
  std::string html = "<!doctype html><p>hello</p>";
  auto good = compress(html);
  auto truncated = good.substr(0, good.size() / 2);
  // The first entry is valid Brotli but declares one byte too many, the second is no Brotli
  // stream, and the third stops halfway.
  const AssetEntry table[] = {
      {"/bad-size.html", good, html.size() + 1},
      {"/garbage.html", "not brotli at all", 10},
      {"/truncated.html", truncated, html.size()},
  };
  EmbeddedAssets assets(table);
  for (auto& e : table) EXPECT_EQ(assets.get(e.path), std::nullopt) << e.path;
}

TEST(EmbeddedAssets, BuiltInTableHoldsTheSortedInterface) {
  auto& assets = EmbeddedAssets::built_in();
  auto entries = assets.entries();
  ASSERT_FALSE(entries.empty());
  // The comparison is strict, so two equal neighbouring paths would still pass as sorted.
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const AssetEntry& a, const AssetEntry& b) { return a.path < b.path; }));
  for (auto& e : entries) {
    EXPECT_EQ(e.path.front(), '/');
    auto bytes = assets.get(e.path);
    ASSERT_TRUE(bytes) << e.path;
    EXPECT_EQ(bytes->size(), e.size);
  }
  auto page = assets.get("/index.html");
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("<html"), std::string::npos);
}

}  // namespace
}  // namespace tes
