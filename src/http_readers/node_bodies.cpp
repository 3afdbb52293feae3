#include "http_readers/node_bodies.hpp"

namespace tes {

TES_RECORD_TABLE(PositionUpdate,
    req("id", &R::id),
    req("x", &R::x),
    req("y", &R::y));

}  // namespace tes
