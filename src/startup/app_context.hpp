#pragma once
// The generated application context: the build's fixed configuration, the main window's
// settings and grants, the default window icon and the embedded web interface.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "assets/embedded_assets.hpp"

namespace tes {

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  std::string_view page;  // path inside the embedded interface
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool centred = true;
  bool maximized = true;
  bool resizable = true;
  bool decorated = true;
  bool file_drops = true;  // the shell handles file drops and tells the page
};

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view description;
  WindowConfig main_window;
  // The shell operations the main window's own pages may call ("shell:" + name).
  std::vector<std::string_view> granted_shell_ops;
  // 32 × 32 RGBA, row by row from the top, every pixel opaque.
  std::array<std::uint8_t, 32uz * 32 * 4> window_icon{};
  const EmbeddedAssets* assets = nullptr;
};

AppContext app_context(const EmbeddedAssets& assets);

}  // namespace tes
