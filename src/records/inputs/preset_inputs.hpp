/*
 * Declares one plain struct per command, holding its arguments once they are read from JSON. Each
 * struct only declares its table(); the definitions sit in preset_inputs.cpp and decide key names,
 * order and which members may be missing. A member added here therefore stays at its initial value
 * until it is also entered there. Equality is member by member throughout.
 */
#pragma once
// Inputs of the preset, parameter definition and option commands. No field has a
// default: every flag is required, and the array forms take every element.
#include <optional>
#include <string>

#include "records/field_table.hpp"

namespace tes {

struct CreatePresetInput {
  std::string name;
  static const records::Table<CreatePresetInput>& table();
  friend bool operator==(const CreatePresetInput&, const CreatePresetInput&) = default;
};

// Both strings are required keys, so an input without a name is refused rather than read as a
// rename to an empty string.
struct RenamePresetInput {
  std::string id;
  std::string name;
  static const records::Table<RenamePresetInput>& table();
  friend bool operator==(const RenamePresetInput&, const RenamePresetInput&) = default;
};

// id is the preset to copy and new_name the name for the copy; the latter is spelled newName in
// JSON.
struct DuplicatePresetInput {
  std::string id;
  std::string new_name;
  static const records::Table<DuplicatePresetInput>& table();
  friend bool operator==(const DuplicatePresetInput&, const DuplicatePresetInput&) = default;
};

// Carries no id and no sort order, though the stored NodeParamDef has both, so the creating side
// has to supply them.
struct CreateNodeParamDefInput {
  std::string preset_id;
  std::string display_name;
  std::string param_type;
  // Absent differs from empty: nullopt and "" compare unequal, so code that passes this on must
  // keep the two apart.
  std::optional<std::string> default_value;
  // The false initialisers here and below serve structs built in code; from JSON these flags are
  // required, so a missing one is an error and not false.
  bool drives_color = false;
  bool show_on_card_default = false;
  static const records::Table<CreateNodeParamDefInput>& table();
  friend bool operator==(const CreateNodeParamDefInput&, const CreateNodeParamDefInput&) = default;
};

// The flags are independent booleans, so one definition can name several drivers at once, for
// example arrow and colour both true.
struct CreateEdgeParamDefInput {
  std::string preset_id;
  std::string display_name;
  std::string param_type;
  std::optional<std::string> default_value;
  bool drives_arrow = false;
  bool drives_style = false;
  bool drives_color = false;
  bool drives_width = false;
  static const records::Table<CreateEdgeParamDefInput>& table();
  friend bool operator==(const CreateEdgeParamDefInput&, const CreateEdgeParamDefInput&) = default;
};

// Carries no drive flag: the colour driver is chosen by its own command.
struct UpdateNodeParamDefInput {
  std::string id;
  std::string display_name;
  std::string param_type;
  std::optional<std::string> default_value;
  bool show_on_card_default = false;
  static const records::Table<UpdateNodeParamDefInput>& table();
  friend bool operator==(const UpdateNodeParamDefInput&, const UpdateNodeParamDefInput&) = default;
};

// Unlike its node counterpart it has no card flag, since edge definitions hold none.
struct UpdateEdgeParamDefInput {
  std::string id;
  std::string display_name;
  std::string param_type;
  std::optional<std::string> default_value;
  static const records::Table<UpdateEdgeParamDefInput>& table();
  friend bool operator==(const UpdateEdgeParamDefInput&, const UpdateEdgeParamDefInput&) = default;
};

// The node and edge option inputs have one layout; each keeps its own record name.
struct CreateNodeParamOptionInput {
  std::string param_def_id;
  std::string label;
  std::optional<std::string> color;
  static const records::Table<CreateNodeParamOptionInput>& table();
  friend bool operator==(const CreateNodeParamOptionInput&, const CreateNodeParamOptionInput&) = default;
};

// Kept as a type of its own so that a node option input cannot be passed where an edge one is
// expected, although the members match.
struct CreateEdgeParamOptionInput {
  std::string param_def_id;
  std::string label;
  std::optional<std::string> color;
  static const records::Table<CreateEdgeParamOptionInput>& table();
  friend bool operator==(const CreateEdgeParamOptionInput&, const CreateEdgeParamOptionInput&) = default;
};

// Addresses the option by its own id and names no definition, so it cannot express moving an
// option to another one.
struct UpdateNodeParamOptionInput {
  std::string id;
  std::string label;
  std::optional<std::string> color;
  static const records::Table<UpdateNodeParamOptionInput>& table();
  friend bool operator==(const UpdateNodeParamOptionInput&, const UpdateNodeParamOptionInput&) = default;
};

struct UpdateEdgeParamOptionInput {
  std::string id;
  std::string label;
  std::optional<std::string> color;
  static const records::Table<UpdateEdgeParamOptionInput>& table();
  friend bool operator==(const UpdateEdgeParamOptionInput&, const UpdateEdgeParamOptionInput&) = default;
};

}  // namespace tes
