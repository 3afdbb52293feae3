/*
 * Builds change events from two strings and defines the record table that names their fields
 * "kind" and "action".
 */
#include "app/change_bus.hpp"

#include <string>

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(ChangeEvent, req("kind", &R::kind), req("action", &R::action));

ChangeEvent change_event(std::string_view kind, std::string_view action) {
  return ChangeEvent{std::string(kind), std::string(action)};
}

}  // namespace tes
