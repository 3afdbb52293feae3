/*
 * Defines the field tables of parameter definitions and of their options. Node and edge options
 * share a single builder and differ in the record name passed to it, while the two definitions
 * have separate tables because their flags differ. A definition's options entry nests the option
 * records, so their tables are used whenever a definition is read or written.
 */
#include "records/preset.hpp"

#include <string_view>

#include "records/field_table.hpp"

namespace tes {

namespace {

// R is the concrete option type, so the member pointers belong to that type and the resulting
// table cannot be used for the other one. The name is passed in because both types come from one
// template.
template <class R>
records::Table<R> option_table(std::string_view name) {
  using namespace records;
  // Returned by value; the callers below keep the result in a static, so their references stay
  // valid.
  return Table<R>(name, {
                            req("id", &R::id),
                            req("paramDefId", &R::param_def_id),
                            req("valueSlug", &R::value_slug),
                            req("label", &R::label),
                            opt("color", &R::color),
                            req("sortOrder", &R::sort_order),
                        });
}

}  // namespace

template <>
const records::Table<NodeParamOption>& NodeParamOption::table() {
  // Built on the first call and kept until the program ends; C++ makes this initialisation happen
  // once even if several threads call together.
  static const records::Table<NodeParamOption> table = option_table<NodeParamOption>("NodeParamOption");
  return table;
}

template <>
const records::Table<EdgeParamOption>& EdgeParamOption::table() {
  static const records::Table<EdgeParamOption> table = option_table<EdgeParamOption>("EdgeParamOption");
  return table;
}

TES_RECORD_TABLE(NodeParamDef, req("id", &R::id), req("presetId", &R::preset_id), req("displayName", &R::display_name),
                 req("paramType", &R::param_type), opt("defaultValue", &R::default_value),
                 req("drivesColor", &R::drives_color), req("showOnCardDefault", &R::show_on_card_default),
                 req("sortOrder", &R::sort_order), req("options", &R::options));

// Differs from the node table in its flags: arrow, style, colour and width in place of colour and
// the card default.
TES_RECORD_TABLE(EdgeParamDef, req("id", &R::id), req("presetId", &R::preset_id), req("displayName", &R::display_name),
                 req("paramType", &R::param_type), opt("defaultValue", &R::default_value),
                 req("drivesArrow", &R::drives_arrow), req("drivesStyle", &R::drives_style),
                 req("drivesColor", &R::drives_color), req("drivesWidth", &R::drives_width),
                 req("sortOrder", &R::sort_order), req("options", &R::options));

}  // namespace tes
