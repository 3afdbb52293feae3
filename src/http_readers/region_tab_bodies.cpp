#include "http_readers/region_tab_bodies.hpp"

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(PatchRegionBody, opt("title", &R::title), opt("x", &R::x), opt("y", &R::y), opt("width", &R::width),
                 opt("height", &R::height), opt("color", &R::color), opt("isLocked", &R::is_locked),
                 opt("isMinimized", &R::is_minimized), opt("zOrder", &R::z_order));

TES_RECORD_TABLE(CreateTabBody, opt("name", &R::name), opt("presetId", &R::preset_id));

TES_RECORD_TABLE(SetAppSettingBody, req("key", &R::key), req("value", &R::value));

// An array of the query alone leaves the limit to the route.
TES_RECORD_TABLE(SemanticQuery, req("query", &R::query), opt_def("limit", &R::limit));

}  // namespace tes
