/*
 * Binds the members of the export records to their JSON keys. Writing and reading both go through
 * these tables, so a key renamed here changes the files written and the files accepted together.
 */
#include "records/graph_export.hpp"

#include <string>

#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes {

TES_RECORD_TABLE(GraphExportSettings, req("presetName", &R::preset_name), req("paramDefs", &R::param_defs),
                 req("edgeParamDefs", &R::edge_param_defs));

// A text without regions, bookmarks or graphNotes still decodes, with no regions and both texts
// empty optionals.
TES_RECORD_TABLE(GraphExport, req("version", &R::version), req("exportedAt", &R::exported_at),
                 req("settings", &R::settings), req("nodes", &R::nodes), req("edges", &R::edges),
                 def("regions", &R::regions), opt_def("bookmarks", &R::bookmarks),
                 opt_def("graphNotes", &R::graph_notes));

std::string serialize_graph_export_pretty(const GraphExport& graph) { return records::to_pretty_text(graph); }

Result<GraphExport> decode_graph_export_json(std::string_view text) { return records::decode_json<GraphExport>(text); }

}  // namespace tes
