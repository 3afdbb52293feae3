/*
 * Creates, edits and deletes the options of parameter definitions, with one set of helpers serving
 * node and edge options. The public commands only pick the OptionTable and, for creation, the
 * ParamOwner; the two must name the same kind. Creation turns the label into a slug, makes it free
 * within the definition and appends the row, while editing leaves the slug alone so that stored
 * values still match their option.
 */
#include "commands/param_options.hpp"

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "commands/settings_loader.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/graph_settings.hpp"
#include "records/inputs/preset_inputs.hpp"
#include "records/preset.hpp"
#include "util/random.hpp"
#include "util/result.hpp"
#include "util/unicode.hpp"

namespace tes {

namespace {

// The statements of one option table.
struct OptionTable {
  // Looks at one definition only: the same slug under another definition does not count as taken.
  std::string_view count_slug;
  // Gives 0 for a definition without options, else one past the highest position: 0 and 3 give 4.
  std::string_view next_position;
  std::string_view insert_head;  // the option's columns follow from its column table
  std::string_view update;
  std::string_view remove;
};

constexpr OptionTable kNodeOptions = {
    "SELECT COUNT(*) FROM node_param_options WHERE param_def_id=?1 AND value_slug=?2",
    "SELECT COALESCE(MAX(sort_order)+1, 0) FROM node_param_options WHERE param_def_id=?1",
    "INSERT INTO node_param_options",
    "UPDATE node_param_options SET label=?2, color=?3 WHERE id=?1",
    "DELETE FROM node_param_options WHERE id=?1",
};

constexpr OptionTable kEdgeOptions = {
    "SELECT COUNT(*) FROM edge_param_options WHERE param_def_id=?1 AND value_slug=?2",
    "SELECT COALESCE(MAX(sort_order)+1, 0) FROM edge_param_options WHERE param_def_id=?1",
    "INSERT INTO edge_param_options",
    "UPDATE edge_param_options SET label=?2, color=?3 WHERE id=?1",
    "DELETE FROM edge_param_options WHERE id=?1",
};

// The base slug, or it with "_2", "_3", … until no option of the definition holds it.
std::string free_slug(db::Connection& conn, const OptionTable& table, const std::string& param_def_id,
                      const std::string& base) {
  // With "red" and "red_2" taken, the loop passes over both and answers "red_3". The suffix goes
  // on the base, not on the last candidate, so the result is not "red_2_3". An empty base works
  // the same way: the first such option gets "", the next "_2".
  std::string candidate = base;
  for (std::uint64_t counter = 2; cached_integer_or_zero(conn, table.count_slug, param_def_id, candidate) != 0;
       ++counter)
    candidate = base + "_" + std::to_string(counter);
  return candidate;
}

template <ParamOwner Owner, class Input>
Result<GraphSettings> create_option(SharedAppState& state, const OptionTable& table, const Input& input) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    // Built once per instantiation from the first table passed, so an Owner and Input pair must
    // always come with the same table.
    static const std::string sql = db::insert(kParamOptionColumns<Owner>, table.insert_head);
    ParamOption<Owner> option;
    option.id = new_uuid_v4();
    option.param_def_id = input.param_def_id;
    option.value_slug = free_slug(conn, table, input.param_def_id, option_value_slug(input.label));
    option.label = input.label;
    option.color = input.color;
    option.sort_order = cached_integer_or_zero(conn, table.next_position, input.param_def_id);
    TRY(db::write_row(conn, sql, kParamOptionColumns<Owner>, option));
    return {};
  });
}

template <class Input>
Result<GraphSettings> update_option(SharedAppState& state, const OptionTable& table, const Input& input) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    // The slug is not among the bound values: relabelling "Red" as "Crimson" keeps the slug "red".
    TRY(conn.execute(table.update, input.id, input.label, input.color));
    return {};
  });
}

Result<GraphSettings> delete_option(SharedAppState& state, const OptionTable& table, const std::string& id) {
  return change_graph_settings(state, [&](db::Connection& conn) -> Status {
    TRY(conn.execute(table.remove, id));
    return {};
  });
}

}  // namespace

std::string option_value_slug(std::string_view label) {
  // Lower-casing comes first because it can change the byte length; the offsets below all count in
  // the lowered text.
  const std::string lower = unicode_to_lower(label);
  const auto* bytes = reinterpret_cast<const uint8_t*>(lower.data());
  const auto length = static_cast<int32_t>(lower.size());
  std::string slug;
  // Remembers a separator until another kept character follows, which keeps "_" off both ends. In
  // " A - b! " the leading space finds the slug still empty, the run " - " becomes one "_" and the
  // tail adds nothing, so the result is "a_b".
  bool pending_separator = false;
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 c = 0;
    // U8_NEXT moves `at` past one code point and gives a negative c for ill-formed UTF-8, which
    // then counts as a separator.
    U8_NEXT(bytes, at, length, c);
    if (c >= 0 && (is_unicode_alphabetic(static_cast<char32_t>(c)) || is_unicode_numeric(static_cast<char32_t>(c)))) {
      // A run of other characters between two kept parts becomes one "_".
      if (pending_separator && !slug.empty()) slug += '_';
      pending_separator = false;
      slug.append(lower, static_cast<std::size_t>(start), static_cast<std::size_t>(at - start));
    } else {
      pending_separator = true;
    }
  }
  return slug;
}

Result<GraphSettings> create_param_option(SharedAppState& state, const CreateNodeParamOptionInput& input) {
  return create_option<ParamOwner::Node>(state, kNodeOptions, input);
}
Result<GraphSettings> create_edge_param_option(SharedAppState& state, const CreateEdgeParamOptionInput& input) {
  return create_option<ParamOwner::Edge>(state, kEdgeOptions, input);
}
Result<GraphSettings> update_param_option(SharedAppState& state, const UpdateNodeParamOptionInput& input) {
  return update_option(state, kNodeOptions, input);
}
Result<GraphSettings> update_edge_param_option(SharedAppState& state, const UpdateEdgeParamOptionInput& input) {
  return update_option(state, kEdgeOptions, input);
}
Result<GraphSettings> delete_param_option(SharedAppState& state, const std::string& id) {
  return delete_option(state, kNodeOptions, id);
}
Result<GraphSettings> delete_edge_param_option(SharedAppState& state, const std::string& id) {
  return delete_option(state, kEdgeOptions, id);
}

}  // namespace tes
