#pragma once
// Preset commands: create, rename, copy, delete and switch the active preset of the active
// tab's project. Each answers the reloaded settings.
#include <string>

#include "app/app_state.hpp"
#include "records/graph_settings.hpp"
#include "records/inputs/preset_inputs.hpp"
#include "util/result.hpp"

namespace tes {

// A new, empty user preset, made active.
Result<GraphSettings> create_preset(SharedAppState& state, const CreatePresetInput& input);
// Any preset, built-in ones included; an unknown id changes nothing.
Result<GraphSettings> rename_preset(SharedAppState& state, const RenamePresetInput& input);
// A user preset named `newName` holding copies of the source's definitions and options,
// written in one transaction and made active. An unknown source gives an empty copy.
Result<GraphSettings> duplicate_preset(SharedAppState& state, const DuplicatePresetInput& input);
// Deletes a user preset with its definitions, options and the values that used them; when
// it was active, another preset (a built-in one while any is left) becomes active first.
Result<GraphSettings> delete_preset(SharedAppState& state, const std::string& id);
// Stores the id as the active preset id, unchecked.
Result<GraphSettings> set_active_preset(SharedAppState& state, const std::string& id);

}  // namespace tes
