/*
 * Builds the get_build_info answer as JSON from two constants.
 */
#include "shell_core/build_info.hpp"

namespace tes {

std::string build_info_json() {
  return "{\"version\":\"" + std::string(kVersion) + "\",\"buildDate\":\"" + std::string(kBuildDate) + "\"}";
}

}  // namespace tes
