/*
 * Pairs the JSON keys of the preset, parameter definition and option inputs with the struct
 * members they fill, which supplies the table() each struct declares. Keys are camelCase and
 * members snake_case, joined only by these entries, so renaming a member leaves the JSON form
 * untouched while changing a key string alters it. The order of entries also sets the positions of
 * the array form.
 */
#include "records/inputs/preset_inputs.hpp"

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(CreatePresetInput, req("name", &R::name));

TES_RECORD_TABLE(RenamePresetInput, req("id", &R::id), req("name", &R::name));

TES_RECORD_TABLE(DuplicatePresetInput, req("id", &R::id), req("newName", &R::new_name));

// In array form ["p1","Mood","select",null,true,false] leaves default_value empty, sets
// drives_color and clears show_on_card_default; swapping the two flags here would silently swap
// their meaning.
TES_RECORD_TABLE(CreateNodeParamDefInput, req("presetId", &R::preset_id), req("displayName", &R::display_name),
                 req("paramType", &R::param_type), opt("defaultValue", &R::default_value),
                 req("drivesColor", &R::drives_color), req("showOnCardDefault", &R::show_on_card_default));

TES_RECORD_TABLE(CreateEdgeParamDefInput, req("presetId", &R::preset_id), req("displayName", &R::display_name),
                 req("paramType", &R::param_type), opt("defaultValue", &R::default_value),
                 req("drivesArrow", &R::drives_arrow), req("drivesStyle", &R::drives_style),
                 req("drivesColor", &R::drives_color), req("drivesWidth", &R::drives_width));

TES_RECORD_TABLE(UpdateNodeParamDefInput, req("id", &R::id), req("displayName", &R::display_name),
                 req("paramType", &R::param_type), opt("defaultValue", &R::default_value),
                 req("showOnCardDefault", &R::show_on_card_default));

// Has no entry for the preset or the four drive flags, so this update cannot state them.
TES_RECORD_TABLE(UpdateEdgeParamDefInput, req("id", &R::id), req("displayName", &R::display_name),
                 req("paramType", &R::param_type), opt("defaultValue", &R::default_value));

TES_RECORD_TABLE(CreateNodeParamOptionInput, req("paramDefId", &R::param_def_id), req("label", &R::label),
                 opt("color", &R::color));

TES_RECORD_TABLE(CreateEdgeParamOptionInput, req("paramDefId", &R::param_def_id), req("label", &R::label),
                 opt("color", &R::color));

TES_RECORD_TABLE(UpdateNodeParamOptionInput, req("id", &R::id), req("label", &R::label), opt("color", &R::color));

TES_RECORD_TABLE(UpdateEdgeParamOptionInput, req("id", &R::id), req("label", &R::label), opt("color", &R::color));

}  // namespace tes
