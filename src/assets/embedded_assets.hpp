#pragma once
// The web interface's files, stored brotli-compressed in the program and looked up by path.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tes {

struct AssetEntry {
  std::string_view path;        // begins with "/"
  std::string_view compressed;  // brotli (RFC 7932)
  std::size_t size = 0;         // decompressed size
};

class EmbeddedAssets {
 public:
  // `entries` sorted by path, as the generated table is.
  explicit EmbeddedAssets(std::span<const AssetEntry> entries) : entries_(entries) {}

  // The table built into the program.
  static const EmbeddedAssets& built_in();

  // The decompressed bytes; nothing when the path is not in the table or cannot be decompressed.
  std::optional<std::string> get(std::string_view path) const;
  // Every path with its stored bytes.
  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

// Defined by the generated source (linked into the application and the asset tests).
std::span<const AssetEntry> embedded_asset_table();

}  // namespace tes
