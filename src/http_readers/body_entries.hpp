#pragma once
// The body entries of the routes: each reads the whole body as its record (or list of
// records) and gives the record or the body error. Routes call extract_body<T> with their
// server's limit, which runs the same entry behind the content-type and limit tests.
#include <string_view>
#include <vector>

#include "http_readers/body_frame.hpp"
#include "http_readers/link_media_bodies.hpp"
#include "http_readers/region_tab_bodies.hpp"
#include "records/edge.hpp"
#include "records/graph_export.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/inputs/region_inputs.hpp"
#include "records/node.hpp"
#include "records/region.hpp"

namespace tes::http_readers {

#define TES_BODY_ENTRY(Type, name) \
  inline BodyResult<Type> parse_##name(std::string_view bytes) { return parse_body<Type>(bytes); }

TES_BODY_ENTRY(PatchLinkBody, patch_link_body)                             // PATCH /api/links/{id}
TES_BODY_ENTRY(SemanticQuery, semantic_query_body)                         // POST /api/search/semantic
TES_BODY_ENTRY(std::vector<PositionUpdate>, position_update_list_body)     // PATCH /api/nodes/batch-positions
TES_BODY_ENTRY(CreateRegionInput, create_region_input_body)                // POST /api/regions
TES_BODY_ENTRY(PatchRegionBody, patch_region_body)                         // PATCH /api/regions/{id}
TES_BODY_ENTRY(AddMediaInput, add_media_input_body)                        // POST /api/nodes/{id}/media
TES_BODY_ENTRY(CreateLinkBody, create_link_body)                           // POST /api/nodes/{id}/links
TES_BODY_ENTRY(CreateTabBody, create_tab_body)                             // POST /api/tabs
TES_BODY_ENTRY(SetAppSettingBody, set_app_setting_body)                    // PUT /api/settings/app
TES_BODY_ENTRY(PatchMediaBody, patch_media_body)                           // PATCH /api/media/{id}
TES_BODY_ENTRY(TesNode, tes_node_body)                                     // POST /api/nodes/restore
TES_BODY_ENTRY(TesEdge, tes_edge_body)                                     // POST /api/edges/restore
TES_BODY_ENTRY(TesRegion, tes_region_body)                                 // POST /api/regions/restore
TES_BODY_ENTRY(GraphExport, graph_export_body)                             // POST /api/import
TES_BODY_ENTRY(CreateNodeInput, create_node_input_body)                    // POST /api/nodes
TES_BODY_ENTRY(std::vector<CreateNodeInput>, create_node_input_list_body)  // POST /api/nodes/batch
TES_BODY_ENTRY(PatchNodeBody, patch_node_body)                             // PATCH /api/nodes/{id}, PUT /api/nodes
TES_BODY_ENTRY(CreateEdgeInput, create_edge_input_body)                    // POST and PUT /api/edges
TES_BODY_ENTRY(std::vector<CreateEdgeInput>, create_edge_input_list_body)  // POST /api/edges/batch
TES_BODY_ENTRY(PatchEdgeBody, patch_edge_body)                             // PATCH /api/edges/{id}

#undef TES_BODY_ENTRY

}  // namespace tes::http_readers
