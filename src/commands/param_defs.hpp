#pragma once
// Parameter definition commands: node and edge definitions of a preset, and the choice of
// the definition that drives a visual channel (node colour; edge arrow, style, colour,
// width). Each answers the reloaded settings.
#include <string>

#include "app/app_state.hpp"
#include "records/graph_settings.hpp"
#include "records/inputs/preset_inputs.hpp"
#include "util/result.hpp"

namespace tes {

// Appends a definition to its preset's list. Setting a drive flag first clears that flag on
// every definition of the preset, so each channel has at most one driver.
Result<GraphSettings> create_node_param_def(SharedAppState& state, const CreateNodeParamDefInput& input);
Result<GraphSettings> create_edge_param_def(SharedAppState& state, const CreateEdgeParamDefInput& input);
// Rewrite the editable fields; drive flags and sort positions stay.
Result<GraphSettings> update_node_param_def(SharedAppState& state, const UpdateNodeParamDefInput& input);
Result<GraphSettings> update_edge_param_def(SharedAppState& state, const UpdateEdgeParamDefInput& input);
// Delete with the definition's options and stored values (by cascade).
Result<GraphSettings> delete_node_param_def(SharedAppState& state, const std::string& id);
Result<GraphSettings> delete_edge_param_def(SharedAppState& state, const std::string& id);
// Make the definition the only colour driver of its preset.
Result<GraphSettings> set_drives_color(SharedAppState& state, const std::string& id);
// Make the edge definition the only driver of "arrow", "style", "color" or "width".
Result<GraphSettings> set_edge_drive(SharedAppState& state, const std::string& id, const std::string& drive);

}  // namespace tes
