/*
 * Defines how a region maps to JSON.
 */
#include "records/region.hpp"

#include "records/field_table.hpp"

namespace tes {

// zOrder, isLocked and isMinimized may be missing, but createdAt after them may not.
TES_RECORD_TABLE(TesRegion, req("id", &R::id), req("title", &R::title), req("x", &R::x), req("y", &R::y),
                 req("width", &R::width), req("height", &R::height), opt("color", &R::color),
                 def("zOrder", &R::z_order), def("isLocked", &R::is_locked), def("isMinimized", &R::is_minimized),
                 req("createdAt", &R::created_at));

}  // namespace tes
