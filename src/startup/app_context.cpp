/*
 * Gathers the build's constants, the window settings, the granted shell operations and a drawn
 * icon into one AppContext. The assets are kept as a pointer, so the caller's object must outlive
 * the context.
 */
#include "startup/app_context.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "assets/embedded_assets.hpp"
#include "util/build_info.hpp"

namespace tes {
namespace {

// An amber diamond on a dark grey square.
std::array<std::uint8_t, 32uz * 32 * 4> default_window_icon() {
  std::array<std::uint8_t, 32uz * 32 * 4> px{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Rows of 32 pixels with four bytes each: x = 1, y = 2 starts at byte (64 + 1) * 4 = 260.
      auto* p = &px[static_cast<std::size_t>(y * 32 + x) * 4];
      // Doubled coordinates put the centre at 15.5 without fractions. For x = 15, y = 0 gives 1 +
      // 31 = 32, outside; y = 1 gives 1 + 29 = 30, just inside.
      bool mark = std::abs(2 * x - 31) + std::abs(2 * y - 31) <= 30;
      p[0] = mark ? 0xF2 : 0x2B;
      p[1] = mark ? 0xA9 : 0x2E;
      p[2] = mark ? 0x3B : 0x33;
      p[3] = 0xFF;
    }
  return px;
}

}  // namespace

AppContext app_context(const EmbeddedAssets& assets) {
  AppContext ctx;
  ctx.product_name = kProductName;
  ctx.version = kVersion;
  ctx.identifier = kAppIdentifier;
  ctx.description = kDescription;
  ctx.main_window = WindowConfig{
      .label = kMainWindowLabel,
      .title = kProductName,
      .page = "/index.html",
      .width = kWindowWidth,
      .height = kWindowHeight,
      .min_width = kWindowMinWidth,
      .min_height = kWindowMinHeight,
  };
  ctx.granted_shell_ops = {"dialog_open", "dialog_save",   "clipboard_read_text", "clipboard_write_text",
                           "open_url",    "close_handler", "window_destroy"};
  ctx.window_icon = default_window_icon();
  ctx.assets = &assets;
  return ctx;
}

}  // namespace tes
