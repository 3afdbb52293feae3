/*
 * Maps the two region inputs to JSON; an array [A,1,2,30,40] means x=1, y=2 when creating, but an
 * update needs id,title,30,40,1,2.
 */
#include "records/inputs/region_inputs.hpp"

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(CreateRegionInput, req("title", &R::title), req("x", &R::x), req("y", &R::y), req("width", &R::width),
                 req("height", &R::height), opt("color", &R::color));

TES_RECORD_TABLE(UpdateRegionInput, req("id", &R::id), req("title", &R::title), req("width", &R::width),
                 req("height", &R::height), req("x", &R::x), req("y", &R::y), opt("color", &R::color));

}  // namespace tes
