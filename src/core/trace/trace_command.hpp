#pragma once
// The command `trace`: checks the direction and the seed, walks the active tab's edges.
#include <string_view>

#include "app/app_state.hpp"
#include "records/trace_result.hpp"
#include "util/result.hpp"

namespace tes {

inline constexpr const char* kTraceDirectionError = "direction must be 'downstream' or 'upstream'";

Result<TraceResult> trace(SharedAppState& state, std::string_view seed_id,
                          std::string_view direction);

}  // namespace tes
