#pragma once
// Constants of the build: product, version, identifier and the main window's settings.
#include <string_view>

namespace tes {

inline constexpr std::string_view kProductName = "Tessarin";
inline constexpr std::string_view kVersion = "0.9.13";
inline constexpr std::string_view kBuildDate = "2026-06-16";
inline constexpr std::string_view kAppIdentifier = "com.tessarin.dev";
inline constexpr std::string_view kDescription =
    "Tessarin \xE2\x80\x94 local-first, scriptable causal & systems mapping";
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kMainPage = "tessarin://localhost/index.html";
inline constexpr std::string_view kOwnOrigin = "tessarin://localhost/";
inline constexpr int kWindowWidth = 1400;
inline constexpr int kWindowHeight = 900;
inline constexpr int kWindowMinWidth = 1024;
inline constexpr int kWindowMinHeight = 700;
// Kept from the configuration; the Linux web view takes no browser arguments.
inline constexpr std::string_view kBrowserArguments =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --allow-running-insecure-content";

}  // namespace tes
