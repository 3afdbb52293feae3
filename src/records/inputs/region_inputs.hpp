#pragma once
// Inputs of the commands that create a region and change one.
#include <optional>
#include <string>

#include "records/field_table.hpp"

namespace tes {

struct CreateRegionInput {
  std::string title;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<std::string> color;
  static const records::Table<CreateRegionInput>& table();
  friend bool operator==(const CreateRegionInput&, const CreateRegionInput&) = default;
};

// Size comes before position here, in the array form as in the search for missing keys.
struct UpdateRegionInput {
  std::string id;
  std::string title;
  double width = 0;
  double height = 0;
  double x = 0;
  double y = 0;
  std::optional<std::string> color;
  static const records::Table<UpdateRegionInput>& table();
  friend bool operator==(const UpdateRegionInput&, const UpdateRegionInput&) = default;
};

}  // namespace tes
