#pragma once
// The bodies that belong to the command table itself: the build information and the
// interface's change notice.
#include <string>

#include "app/change_bus.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes::dispatch {

// The program's version and build day, both fixed when the program is built.
struct BuildInfo {
  std::string version;
  std::string build_date;
  static const records::Table<BuildInfo>& table();
  friend bool operator==(const BuildInfo&, const BuildInfo&) = default;
};

BuildInfo get_build_info();

// Sends {graph, changed} on the bus; with no receiver the event is dropped and that is no
// failure.
void publish_change(ChangeBus& bus);

}  // namespace tes::dispatch
