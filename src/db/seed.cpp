/*
 * Turns a fixed table of presets into SQL statements and runs them on a project database. The
 * table is walked once per process by a builder that appends statements in running order: a
 * preset, its node definitions, then its edge definitions, with the options of a definition after
 * the definition they point to. The finished list is kept and replayed for each database. INSERT
 * OR IGNORE leaves existing rows alone, so new wording or order reaches them only through the
 * separate UPDATE statements.
 */
#include "db/seed.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/graph_settings.hpp"
#include "records/preset.hpp"
#include "util/result.hpp"

namespace tes::db {

namespace {

// The number goes only into the row id, while the place in the vector gives the sort order. So a
// number must stay fixed once databases hold it, but the option may move. Fix-ups write label and
// sort_order alone; a changed slug or color would reach only rows not yet inserted.
struct Option {
  int number;
  std::string_view slug;
  std::string_view label;
  std::optional<std::string_view> color;
};

// A fix-up of one option of a definition: its label and/or sort order set to the seed value.
struct OptionFix {
  // An Option::number to look up, not a position in the list.
  int number;
  bool label;
  bool sort_order;
};

// What a definition drives, as bit flags.
constexpr unsigned kNone = 0, kArrow = 1, kStyle = 2, kColor = 4, kWidth = 8;

// The table fills this in by position, so moving a member means changing the entries. The sort
// order is not a member, since the index in node_defs or edge_defs supplies it. The last three
// members only control UPDATE statements and may be left out.
struct Definition {
  std::string_view id;
  std::string_view display_name;
  std::string_view param_type;
  unsigned drives;  // a node definition uses only kColor
  std::optional<std::string_view> default_value;
  std::string_view group;  // the option group of the option ids
  std::vector<Option> options;
  bool fix_display_name = false;
  std::vector<OptionFix> fixes = {};
  bool fixes_before_options = false;
};

// Positions in the two vectors become sort_order, counted from 0 separately for nodes and edges.
struct Preset {
  std::string_view id;
  std::string_view name;
  std::vector<Definition> node_defs;
  std::vector<Definition> edge_defs;
  bool fix_name = false;
};

// The front preset must be the one that kMacroEconomicsPresetId names, because seed_statements()
// puts it out ahead of the setting that refers to it. The views point at string literals and stay
// valid for the whole run.
const std::vector<Preset>& presets() {
  using std::nullopt;
  // After the options come fix_display_name, fixes and fixes_before_options, so an entry with
  // fixes but no name fix spells out false first. In Domain, option 8 (Policy) stands at index 6
  // and option 7 (Other) at index 7; the fix {7, false, true} brings an Other that is already
  // stored to sort_order 7.
  static const std::vector<Preset> list = {
      {"00000000-0000-0000-0000-000000000001",
       "Macro Economics",
       {
           {"00000000-0000-0004-0000-000000000001",
            "Domain",
            "select_color",
            kColor,
            nullopt,
            "0001",
            {{1, "political", "Political", "#388bfd"},
             {2, "economic", "Economic", "#3fb950"},
             {3, "natural", "Natural", "#d29922"},
             {4, "market", "Financial", "#bc8cff"},
             {5, "energy", "Energy", "#f78166"},
             {6, "social", "Social", "#f778ba"},
             {8, "policy", "Policy", "#e8c86e"},
             {7, "other", "Other", "#8b949e"}},
            true,
            {{4, true, false}, {7, false, true}}},
           {"00000000-0000-0004-0000-000000000002",
            "Status",
            "select_color",
            kNone,
            nullopt,
            "0002",
            {{1, "confirmed", "Confirmed", "#3d9e5f"},
             {2, "expected", "Expected", "#d68b2a"},
             {3, "speculative", "Speculative", "#888888"},
             {4, "rejected", "Rejected", "#c83030"}}},
           {"00000000-0000-0004-0001-000000000003",
            "Region",
            "select_color",
            kNone,
            nullopt,
            "0003",
            {{1, "global", "Global", "#888888"},
             {2, "americas", "Americas", "#3fb950"},
             {3, "europe", "Europe", "#388bfd"},
             {4, "asia_pac", "Asia-Pacific", "#d68b2a"},
             {5, "mea", "Middle East/Africa", "#f78166"},
             {6, "em", "Emerging Markets", "#7766aa"}}},
       },
       {
           {"00000000-0000-0006-0001-000000000001",
            "Causation",
            "select_color",
            kColor,
            nullopt,
            "0001",
            {{1, "caused_by", "Caused By", "#c83030"},
             {2, "correlated", "Correlates With", "#388bfd"},
             {3, "supports", "Amplifies", "#3d9e5f"},
             {4, "opposes", "Offsets", "#f78166"},
             {5, "hedge", "Hedges Against", "#d68b2a"},
             {6, "reaction", "Reacts To", "#7766aa"},
             {7, "preceded", "Preceded By", "#8b949e"}},
            true,
            {{2, true, false},
             {3, true, false},
             {4, true, false},
             {5, true, false},
             {6, true, false},
             {7, true, false}},
            true},
           {"00000000-0000-0006-0001-000000000002", "Directed", "boolean", kArrow, "true", "", {}},
           {"00000000-0000-0006-0001-000000000003",
            "Line Style",
            "select",
            kStyle,
            nullopt,
            "0003",
            {{1, "default", "Bezier (curved)", nullopt},
             {2, "straight", "Straight", nullopt},
             {3, "step", "Step", nullopt},
             {4, "smoothstep", "Smooth Step", nullopt}}},
           {"00000000-0000-0006-0001-000000000004", "Strength", "number", kWidth, "5", "", {}},
           {"00000000-0000-0006-0001-000000000005", "Notes", "text", kNone, nullopt, "", {}},
           {"00000000-0000-0006-0001-000000000006", "Correlation", "number", kNone, nullopt, "", {}},
           {"00000000-0000-0006-0001-000000000007", "Time Lag (days)", "number", kNone, nullopt, "", {}},
           {"00000000-0000-0006-0001-000000000008", "Confidence (%)", "number", kNone, nullopt, "", {}},
       }},
      {"00000000-0000-0000-0000-000000000002",
       "System Behavior",
       {
           {"00000000-0000-0004-0002-000000000001",
            "Element Type",
            "select_color",
            kColor,
            nullopt,
            "0021",
            {{1, "process", "Auxiliary", "#5588bb"},
             {2, "store", "Stock", "#3d9e5f"},
             {6, "flow", "Flow", "#00b0c8"},
             {3, "source", "Source", "#d68b2a"},
             {4, "sink", "Sink", "#c83030"},
             {5, "control", "Parameter", "#7766aa"}},
            true,
            {{1, true, true}, {2, true, true}, {3, true, true}, {4, true, true}, {5, true, true}}},
           {"00000000-0000-0004-0002-000000000002",
            "Status",
            "select_color",
            kNone,
            nullopt,
            "0022",
            {{1, "active", "Active", "#3d9e5f"},
             {4, "oscillating", "Oscillating", "#d68b2a"},
             {5, "saturated", "Saturated", "#f78166"},
             {2, "dormant", "Dormant", "#888888"},
             {3, "failed", "Collapsed", "#c83030"}},
            false,
            {{3, true, true}, {2, false, true}}},
       },
       {
           {"00000000-0000-0006-0002-000000000001",
            "Polarity",
            "select_color",
            kColor,
            nullopt,
            "0021",
            {{1, "positive", "Positive (+)", "#3d9e5f"},
             {2, "negative", "Negative (\u2212)", "#c83030"},
             {3, "neutral", "Neutral", "#888888"}},
            true,
            {{1, true, false}, {2, true, false}}},
           {"00000000-0000-0006-0002-000000000006",
            "Loop Type",
            "select_color",
            kNone,
            nullopt,
            "0022",
            {{10, "reinforcing", "Reinforcing (R)", "#d68b2a"}, {11, "balancing", "Balancing (B)", "#388bfd"}}},
           {"00000000-0000-0006-0002-000000000007", "Delayed", "boolean", kNone, "false", "", {}},
           {"00000000-0000-0006-0002-000000000002", "Directed", "boolean", kArrow, "true", "", {}},
           {"00000000-0000-0006-0002-000000000003",
            "Line Style",
            "select",
            kStyle,
            nullopt,
            "0022",
            {{1, "default", "Bezier (curved)", nullopt},
             {2, "straight", "Straight", nullopt},
             {3, "step", "Step", nullopt},
             {4, "smoothstep", "Smooth Step", nullopt}}},
           {"00000000-0000-0006-0002-000000000004", "Strength", "number", kWidth, "3", "", {}},
           {"00000000-0000-0006-0002-000000000005", "Notes", "text", kNone, nullopt, "", {}},
       }},
      {"00000000-0000-0000-0000-000000000003",
       "Knowledge Map",
       {
           {"00000000-0000-0004-0003-000000000001",
            "Type",
            "select_color",
            kColor,
            nullopt,
            "0031",
            {{1, "concept", "Concept", "#5588bb"},
             {2, "principle", "Claim", "#d68b2a"},
             {3, "example", "Evidence", "#3d9e5f"},
             {5, "method", "Method", "#7766aa"},
             {6, "source", "Source", "#888888"},
             {4, "question", "Question", "#c83030"}},
            false,
            {{2, true, true}, {3, true, true}, {4, false, true}}},
           {"00000000-0000-0004-0003-000000000002", "Confidence (%)", "number", kNone, nullopt, "", {}},
           {"00000000-0000-0004-0003-000000000003", "Source", "text", kNone, nullopt, "", {}},
       },
       {
           {"00000000-0000-0006-0003-000000000001",
            "Relation",
            "select_color",
            kColor,
            nullopt,
            "0031",
            {{1, "supports", "Supports", "#3d9e5f"},
             {2, "contradicts", "Contradicts", "#c83030"},
             {3, "extends", "Extends", "#5588bb"},
             {5, "implies", "Implies", "#d68b2a"},
             {6, "cites", "Cites", "#7766aa"},
             {4, "related", "Related", "#888888"}},
            false,
            {{4, false, true}}},
           {"00000000-0000-0006-0003-000000000002", "Directed", "boolean", kArrow, "true", "", {}},
           {"00000000-0000-0006-0003-000000000003", "Weight", "number", kWidth, "2", "", {}},
           {"00000000-0000-0006-0003-000000000004", "Notes", "text", kNone, nullopt, "", {}},
       }},
      {"00000000-0000-0000-0000-000000000004",
       "Project Tracker",
       {
           {"00000000-0000-0004-0004-000000000001",
            "Status",
            "select_color",
            kColor,
            nullopt,
            "0041",
            {{1, "todo", "To Do", "#888888"},
             {2, "in_progress", "In Progress", "#d68b2a"},
             {5, "in_review", "In Review", "#5588bb"},
             {3, "done", "Done", "#3d9e5f"},
             {4, "blocked", "Blocked", "#c83030"}},
            false,
            {{1, true, true}, {3, false, true}, {4, false, true}}},
           {"00000000-0000-0004-0004-000000000003",
            "Type",
            "select_color",
            kNone,
            nullopt,
            "0043",
            {{1, "task", "Task", "#888888"},
             {2, "feature", "Feature", "#3d9e5f"},
             {3, "bug", "Bug", "#c83030"},
             {4, "epic", "Epic", "#5588bb"},
             {5, "milestone", "Milestone", "#d68b2a"}}},
           {"00000000-0000-0004-0004-000000000002",
            "Priority",
            "select_color",
            kNone,
            nullopt,
            "0042",
            {{1, "low", "Low", "#888888"},
             {2, "medium", "Medium", "#5588bb"},
             {3, "high", "High", "#d68b2a"},
             {4, "critical", "Critical", "#c83030"}}},
           {"00000000-0000-0004-0004-000000000004", "Estimate (pts)", "number", kNone, nullopt, "", {}},
       },
       {
           {"00000000-0000-0006-0004-000000000001",
            "Relationship",
            "select_color",
            kColor,
            nullopt,
            "0041",
            {{1, "depends_on", "Depends On", "#c83030"},
             {2, "blocks", "Blocks", "#d68b2a"},
             {4, "part_of", "Part Of", "#7766aa"},
             {5, "triggers", "Triggers", "#00b0c8"},
             {3, "related", "Related", "#5588bb"}},
            true,
            {{3, false, true}}},
           {"00000000-0000-0006-0004-000000000002", "Directed", "boolean", kArrow, "true", "", {}},
           {"00000000-0000-0006-0004-000000000003", "Notes", "text", kNone, nullopt, "", {}},
       },
       true},
      {"00000000-0000-0000-0000-000000000005", "Blank", {}, {}},
  };
  return list;
}

// An SQL text literal.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // A quote inside the text is doubled so that it does not end the literal: it's becomes
    // 'it''s'.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// The same side, group and number give the same id in every database, which is how a fix-up finds
// the row an INSERT made. Node option 8 of group 0001 becomes
// 00000000-0000-0005-0001-000000000008; edge options have 0007 in the third block. Numbers must
// not repeat within a group on one side: the edge definitions Loop Type and Line Style share group
// 0022 and stay apart by using 10 and 11 against 1 to 4. INSERT OR IGNORE would skip a repeated id
// without an error.
std::string option_id(bool edge, std::string_view group, int number) {
  // Twelve digits and the terminator fit in 16 bytes, and no int needs more than 11 characters.
  char tail[16];
  std::snprintf(tail, sizeof tail, "%012d", number);
  return std::string(edge ? "00000000-0000-0007-" : "00000000-0000-0005-") + std::string(group) + "-" + tail;
}

// Only collects statements, in the order of the calls, and touches no database. The caller must
// put out a preset before its definitions.
class Builder {
 public:
  std::vector<SeedStatement> out;

  void preset(const Preset& p) {
    // Static because the column list is the same for every preset. The values are matched to it by
    // position, so a change of kPresetColumns must be followed here.
    static const std::string head = "INSERT OR IGNORE INTO presets (" + column_names(kPresetColumns) + ") VALUES (?1, ";
    out.push_back({head + quoted(p.name) + ", 1, " + quoted(kBuiltinCreatedAt) + ")", {std::string(p.id)}});
    // Runs at every seeding, so a name edited in the database is set back to the built-in one.
    if (p.fix_name)
      out.push_back({"UPDATE presets SET name = ?1 WHERE id = ?2", {std::string(p.name), std::string(p.id)}});
  }

  // A setting the database already holds keeps its value, whatever the default here. Values are
  // written as text literals, the port and the on/off flag included.
  void default_settings() {
    out.push_back({"INSERT OR IGNORE INTO app_settings (key, value) VALUES ('active_preset_id', ?1)",
                   {std::string(kMacroEconomicsPresetId)}});
    for (auto [key, value] : {std::pair<std::string_view, std::string_view>{"edge_routing_mode", "waypoints"},
                              {"api_enabled", "false"},
                              {"api_port", "57321"},
                              {"api_token", ""}})
      out.push_back(
          {"INSERT OR IGNORE INTO app_settings (key, value) VALUES (" + quoted(key) + ", " + quoted(value) + ")", {}});
  }

  // Only the INSERT writes a definition's sort_order, so moving a definition in the list does not
  // reach databases that already have its row. In Project Tracker the id of Type ends in 3 and
  // that of Priority in 2, yet their places give them sort_order 1 and 2.
  void definition(const Preset& p, const Definition& d, bool edge, int sort_order) {
    std::string table = edge ? "edge_param_defs" : "node_param_defs";
    // An absent default becomes the bare word NULL; a present one is quoted, so Strength writes
    // '5' although its type is number.
    std::string def_value = d.default_value ? quoted(*d.default_value) : "NULL";
    // One digit per flag column: an edge definition with only kArrow, such as Directed, gives 1,
    // 0, 0, 0.
    auto flag = [&](unsigned bit) { return std::string((d.drives & bit) ? "1" : "0"); };
    std::string sql;
    // The seeds leave show_on_card_default to its column's default.
    static const std::string edge_head =
        "INSERT OR IGNORE INTO edge_param_defs (" + column_names(kEdgeParamDefColumns) + ") VALUES (?1, ?2, ";
    // A column's default applies only when the INSERT does not name it, so the mask takes out that
    // one bit. The remaining columns must match the order of the values added below.
    static const std::string node_head =
        "INSERT OR IGNORE INTO node_param_defs (" +
        column_names(kNodeParamDefColumns,
                     kNodeParamDefColumns.all & ~kNodeParamDefColumns.mask(&NodeParamDef::show_on_card_default)) +
        ") VALUES (?1, ?2, ";
    if (edge)
      sql = edge_head + quoted(d.display_name) + ", " + quoted(d.param_type) + ", " + def_value + ", " + flag(kArrow) +
            ", " + flag(kStyle) + ", " + flag(kColor) + ", " + flag(kWidth) + ", " + std::to_string(sort_order) + ")";
    else
      sql = node_head + quoted(d.display_name) + ", " + quoted(d.param_type) + ", " + def_value + ", " + flag(kColor) +
            ", " + std::to_string(sort_order) + ")";
    out.push_back({sql, {std::string(d.id), std::string(p.id)}});
    if (d.fix_display_name)
      out.push_back({"UPDATE " + table + " SET display_name = ?1 WHERE id = ?2",
                     {std::string(d.display_name), std::string(d.id)}});
    // Either place for the fixes gives the same content. Run first in a new database, they match
    // no row and the INSERTs bring the current text; in an existing one they update the stored
    // rows, which the INSERTs then skip.
    if (d.fixes_before_options) option_fixes(d, edge);
    std::string options = edge ? "edge_param_options" : "node_param_options";
    // The index is the sort_order, so an option placed mid-list shifts those after it. Rows
    // already stored follow only if they have a fix with sort_order set.
    for (std::size_t i = 0; i < d.options.size(); ++i) {
      const Option& o = d.options[i];
      std::string id = option_id(edge, d.group, o.number);
      std::string head = "INSERT OR IGNORE INTO " + options + " (" +
                         (edge ? column_names(kParamOptionColumns<ParamOwner::Edge>)
                               : column_names(kParamOptionColumns<ParamOwner::Node>)) +
                         ") VALUES ";
      auto sort = static_cast<std::int64_t>(i);
      // The parameter variant holds text or an integer but no null, so a missing color is written
      // into the text as NULL and the sort order moves from ?6 to ?5.
      if (o.color)
        out.push_back(
            {head + "(?1, ?2, ?3, ?4, ?5, ?6)",
             {id, std::string(d.id), std::string(o.slug), std::string(o.label), std::string(*o.color), sort}});
      else
        out.push_back({head + "(?1, ?2, ?3, ?4, NULL, ?5)",
                       {id, std::string(d.id), std::string(o.slug), std::string(o.label), sort}});
    }
    if (!d.fixes_before_options) option_fixes(d, edge);
  }

  // Makes one UPDATE per fix, with values from the same Option that the INSERT uses. The Status
  // options of System Behavior run 1, 4, 5, 2, 3: the fix {3, true, true} finds number 3 at index
  // 4 and sets the label Collapsed and sort_order 4, while {2, false, true} sets sort_order 3 and
  // leaves the label alone.
  void option_fixes(const Definition& d, bool edge) {
    std::string table = edge ? "edge_param_options" : "node_param_options";
    for (const OptionFix& f : d.fixes) {
      // Each fix must carry a number that occurs in d.options, as the search ends only on a match.
      std::size_t pos = 0;
      while (d.options[pos].number != f.number) ++pos;
      const Option& o = d.options[pos];
      std::string id = option_id(edge, d.group, o.number);
      auto sort = static_cast<std::int64_t>(pos);
      if (f.label && f.sort_order)
        out.push_back(
            {"UPDATE " + table + " SET label = ?1, sort_order = ?2 WHERE id = ?3", {std::string(o.label), sort, id}});
      else if (f.label)
        out.push_back({"UPDATE " + table + " SET label = ?1 WHERE id = ?2", {std::string(o.label), id}});
      else out.push_back({"UPDATE " + table + " SET sort_order = ?1 WHERE id = ?2", {sort, id}});
    }
  }
};

}  // namespace

// The list is built on the first call and shared by all later ones, so nothing in it may depend on
// a particular database.
const std::vector<SeedStatement>& seed_statements() {
  static const std::vector<SeedStatement> list = [] {
    Builder b;
    const auto& all = presets();
    // The first preset goes out ahead of the settings, so active_preset_id names a row that
    // already exists. The loop then skips this INSERT for index 0 but still puts out the preset's
    // definitions.
    b.preset(all.front());
    b.default_settings();
    for (std::size_t p = 0; p < all.size(); ++p) {
      if (p > 0) b.preset(all[p]);
      for (std::size_t i = 0; i < all[p].node_defs.size(); ++i)
        b.definition(all[p], all[p].node_defs[i], false, static_cast<int>(i));
      for (std::size_t i = 0; i < all[p].edge_defs.size(); ++i)
        b.definition(all[p], all[p].edge_defs[i], true, static_cast<int>(i));
    }
    return b.out;
  }();
  return list;
}

// Can run again on the same database: existing rows are skipped, a deleted built-in row comes
// back, and the fix-ups are applied anew. After a failure partway, another run adds the rows still
// absent.
Status seed_builtin_presets(Connection& conn) {
  for (const SeedStatement& s : seed_statements()) {
    Statement stmt = TRY(conn.prepare(s.sql));
    int n = 0;
    // The count is raised before each bind because parameters start at ?1. A failed bind needs no
    // check here, since run() reports it.
    for (const auto& param : s.params) std::visit([&](const auto& v) { stmt.bind(++n, v); }, param);
    TRY(stmt.run());
  }
  return {};
}

}  // namespace tes::db
