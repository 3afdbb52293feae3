/*
 * Copies the build constants into strings the caller owns, and posts the graph change event while
 * deliberately discarding what the send returns.
 */
#include "dispatch/interface_bodies.hpp"

#include <string>

#include "app/change_bus.hpp"
#include "records/field_table.hpp"
#include "util/build_info.hpp"

namespace tes::dispatch {

TES_RECORD_TABLE(BuildInfo, req("version", &R::version), req("buildDate", &R::build_date));

BuildInfo get_build_info() { return BuildInfo{std::string(kVersion), std::string(kBuildDate)}; }

void publish_change(ChangeBus& bus) { (void)bus.send(change_event("graph", "changed")); }

}  // namespace tes::dispatch
