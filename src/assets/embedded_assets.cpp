/*
 * Finds an asset by binary search and decompresses it anew on each call, so the caller owns the
 * bytes.
 */
#include "assets/embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tes {

std::optional<std::string> EmbeddedAssets::get(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  // The search stops at the first path not below the one asked: "/b" between "/a" and "/c" lands
  // on "/c".
  if (it == entries_.end() || it->path != path) return std::nullopt;
  std::string out(it->size, '\0');
  // Goes in as the buffer's room and comes back as the bytes written.
  std::size_t decoded = out.size();
  auto rc = BrotliDecoderDecompress(it->compressed.size(), reinterpret_cast<const std::uint8_t*>(it->compressed.data()),
                                    &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || decoded != it->size) return std::nullopt;
  return out;
}

}  // namespace tes
