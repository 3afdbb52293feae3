/*
 * Ties the settings answer to its JSON keys. The definitions sit beside the presets, not inside
 * them, so a Preset entry carries none.
 */
#include "records/graph_settings.hpp"

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(Preset, req("id", &R::id), req("name", &R::name), req("isBuiltin", &R::is_builtin),
                 req("createdAt", &R::created_at));

TES_RECORD_TABLE(GraphSettings, req("activePresetId", &R::active_preset_id), req("presets", &R::presets),
                 req("paramDefs", &R::param_defs), req("edgeParamDefs", &R::edge_param_defs));

}  // namespace tes
