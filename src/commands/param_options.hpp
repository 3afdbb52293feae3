#pragma once
// Parameter option commands: the choices of node and edge "select" definitions. An option's
// value slug is derived from its label once, at creation, and never changes: stored values
// name the option by it. Each command answers the reloaded settings.
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "records/graph_settings.hpp"
#include "records/inputs/preset_inputs.hpp"
#include "util/result.hpp"

namespace tes {

// The label lower-cased (full Unicode mapping), every run of characters that are neither
// alphabetic nor numeric turned into one "_", without "_" at either end:
// "  Hello,  World!  " gives "hello_world"; a label without letters or digits gives "".
std::string option_value_slug(std::string_view label);

// A new option at the end of its definition's list, its slug made distinct among the
// definition's options by "_2", "_3", ….
Result<GraphSettings> create_param_option(SharedAppState& state, const CreateNodeParamOptionInput& input);
Result<GraphSettings> create_edge_param_option(SharedAppState& state, const CreateEdgeParamOptionInput& input);
// Label and colour only; an absent colour clears it.
Result<GraphSettings> update_param_option(SharedAppState& state, const UpdateNodeParamOptionInput& input);
Result<GraphSettings> update_edge_param_option(SharedAppState& state, const UpdateEdgeParamOptionInput& input);
// Stored values that held the option's slug keep it.
Result<GraphSettings> delete_param_option(SharedAppState& state, const std::string& id);
Result<GraphSettings> delete_edge_param_option(SharedAppState& state, const std::string& id);

}  // namespace tes
