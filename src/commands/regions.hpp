#pragma once
// Region commands on the active tab's graph. Each locks AppState, writes with at most one
// statement and reloads the region under the lock; none emits an event.
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "records/inputs/region_inputs.hpp"
#include "records/region.hpp"
#include "util/result.hpp"

namespace tes {

// Every region, oldest first.
Result<std::vector<TesRegion>> get_all_regions(SharedAppState& state);
// A new region: new id, current time, stacking order 0, neither locked nor minimised.
Result<TesRegion> create_region(SharedAppState& state, const CreateRegionInput& input);
// Title, position, size and colour (absent clears it); the place in the list stays.
Result<TesRegion> update_region(SharedAppState& state, const UpdateRegionInput& input);
Result<TesRegion> set_region_locked(SharedAppState& state, const std::string& id, bool locked);
Result<TesRegion> set_region_minimized(SharedAppState& state, const std::string& id, bool minimized);
Result<TesRegion> set_region_z_order(SharedAppState& state, const std::string& id, std::int64_t z_order);
// An unknown id is no error.
Status delete_region(SharedAppState& state, const std::string& id);
// Writes the record back whole, its creation time included, so it returns to its place.
Result<TesRegion> restore_region(SharedAppState& state, const TesRegion& region);

// create_region and update_region on a held connection, for the commands and the routes alike.
Result<TesRegion> create_region_row(db::Connection& conn, const CreateRegionInput& input);
Result<TesRegion> update_region_row(db::Connection& conn, const UpdateRegionInput& input);

}  // namespace tes
