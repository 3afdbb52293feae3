// Parameter definition commands and the drive rule, on a real project database.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/param_defs.hpp"
#include "commands/settings_loader.hpp"
#include "db/seed.hpp"
#include "db/sqlite.hpp"
#include "presets/settings_fixture.hpp"
#include "records/inputs/preset_inputs.hpp"
#include "records/preset.hpp"

namespace tes::test {
namespace {

// Ids of seeded rows. The edge ids are definitions of the macro preset, whose seeded drivers are
// kDomain for the node colour, kCausation for the edge colour, kLineStyle for the style and
// kDirected for the arrow.
const std::string kMacro(db::kMacroEconomicsPresetId);
const std::string kBlank(db::kBlankPresetId);
const std::string kDomain(db::kDomainDefId);
const std::string kStatus(db::kMacroStatusDefId);
const std::string kCausation = "00000000-0000-0006-0001-000000000001";
const std::string kDirected = "00000000-0000-0006-0001-000000000002";
const std::string kLineStyle = "00000000-0000-0006-0001-000000000003";
const std::string kStrength = "00000000-0000-0006-0001-000000000004";
const std::string kNotes = "00000000-0000-0006-0001-000000000005";

class ParamDefsTest : public SettingsFixture {
 protected:
  db::Connection* conn = nullptr;
  // The commands reach the project through state, while conn reads the same database directly, so
  // a test can check the rows themselves and not just the settings a command answers with.
  void SetUp() override { conn = &open_tab(); }

  // The definitions of a preset driving each channel, "" where none does.
  std::map<std::string, std::string> edge_drivers(const std::string& preset = kMacro) {
    std::map<std::string, std::string> out;
    for (const char* channel : {"arrow", "style", "color", "width"}) {
      // A column name cannot be a bound parameter, so the channel is pasted into the query from
      // the fixed list above; the preset id is bound.
      auto ids = conn->query_rows(
          "SELECT id FROM edge_param_defs WHERE preset_id=?1 AND drives_" + std::string(channel) + "=1 ORDER BY id",
          [](const db::Statement& r) { return r.get<std::string>(0); }, preset);
      std::string joined;
      // Every driver found is joined in, so two drivers of one channel show up as "id1,id2" and
      // fail a comparison with a single id.
      for (const auto& id : ids.value()) joined += (joined.empty() ? "" : ",") + id;
      out[channel] = joined;
    }
    return out;
  }
  // The same joined form for nodes, which have one drive flag: "" means no driver, and a comma
  // means the one-driver rule is broken.
  std::string node_color_drivers(const std::string& preset) {
    auto ids = conn->query_rows(
        "SELECT id FROM node_param_defs WHERE preset_id=?1 AND drives_color=1 ORDER BY id",
        [](const db::Statement& r) { return r.get<std::string>(0); }, preset);
    std::string joined;
    for (const auto& id : ids.value()) joined += (joined.empty() ? "" : ",") + id;
    return joined;
  }
  std::int64_t count(const std::string& query) { return value<std::int64_t>(*conn, query); }
};

CreateNodeParamDefInput node_def(std::string preset, std::string name, bool drives_color = false) {
  // The fields are filled by position: the first flag is the colour drive, the second stays off
  // for all these tests.
  return {std::move(preset), std::move(name), "select_color", std::nullopt, drives_color, false};
}

TEST_F(ParamDefsTest, NewDefinitionsTakeTheNextPositionOfTheirPresetOnly) {
  auto first = create_node_param_def(state, node_def(kBlank, "A"));
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(create_node_param_def(state, node_def(kBlank, "B")));
  ASSERT_TRUE(create_node_param_def(state, node_def(kBlank, "C")));
  // Removes position 1 and leaves 0 and 2. The next position is one above the highest, so D gets
  // 3; counting the rows would give 2 and collide with C.
  sql(*conn, "DELETE FROM node_param_defs WHERE preset_id='" + kBlank + "' AND display_name='B'");
  ASSERT_TRUE(create_node_param_def(state, node_def(kBlank, "D")));
  auto positions = conn->query_rows(
      "SELECT display_name || sort_order FROM node_param_defs WHERE preset_id=?1 ORDER BY sort_order",
      [](const db::Statement& r) { return r.get<std::string>(0); }, kBlank);
  EXPECT_EQ(positions.value(), (std::vector<std::string>{"A0", "C2", "D3"}));

  // Edge definitions count their own table; the macro preset already holds 0 to 7.
  auto edge = create_edge_param_def(state, {kMacro, "E", "text", "x", false, false, false, false});
  ASSERT_TRUE(edge) << edge.error();
  EXPECT_EQ(edge->edge_param_defs.back().display_name, "E");
  EXPECT_EQ(edge->edge_param_defs.back().sort_order, 8);
  EXPECT_EQ(edge->edge_param_defs.back().default_value, "x");
  EXPECT_EQ(edge->edge_param_defs.back().param_type, "text");
}

TEST_F(ParamDefsTest, ASecondColourDriverClearsTheFirst) {
  // kDomain drives the colour until this create, which has to clear that flag in the same preset.
  auto settings = create_node_param_def(state, node_def(kMacro, "New driver", true));
  ASSERT_TRUE(settings) << settings.error();
  // Refers into settings, which therefore must not be reassigned while added is in use below.
  const NodeParamDef& added = settings->param_defs.back();
  EXPECT_EQ(added.display_name, "New driver");
  EXPECT_TRUE(added.drives_color);
  // Equality with the one id shows both that the new definition drives and that kDomain no longer
  // does.
  EXPECT_EQ(node_color_drivers(kMacro), added.id);
  // The old driver keeps its options; other presets keep theirs.
  EXPECT_EQ(settings->param_defs[0].id, kDomain);
  EXPECT_EQ(settings->param_defs[0].options.size(), 8u);
  EXPECT_EQ(node_color_drivers("00000000-0000-0000-0000-000000000002"), "00000000-0000-0004-0002-000000000001");

  // Not a toggle: naming the current driver keeps it.
  ASSERT_TRUE(set_drives_color(state, added.id));
  ASSERT_TRUE(set_drives_color(state, added.id));
  EXPECT_EQ(node_color_drivers(kMacro), added.id);
  ASSERT_TRUE(set_drives_color(state, kStatus));
  EXPECT_EQ(node_color_drivers(kMacro), kStatus);
  // A definition of another preset changes only that preset.
  ASSERT_TRUE(set_drives_color(state, "00000000-0000-0004-0002-000000000002"));
  // Only the definition id was passed, so the command has to find the preset from the definition
  // itself.
  EXPECT_EQ(node_color_drivers("00000000-0000-0000-0000-000000000002"), "00000000-0000-0004-0002-000000000002");
  EXPECT_EQ(node_color_drivers(kMacro), kStatus);
}

TEST_F(ParamDefsTest, AnEdgeCreateClearsOnlyTheChannelsItDrives) {
  // The first and last flags turn on arrow and width. Style and colour are off, and their seeded
  // drivers must survive.
  auto settings = create_edge_param_def(state, {kMacro, "Both", "number", std::nullopt, true, false, false, true});
  ASSERT_TRUE(settings) << settings.error();
  const std::string id = settings->edge_param_defs.back().id;
  const std::map<std::string, std::string> expected = {
      {"arrow", id}, {"style", kLineStyle}, {"color", kCausation}, {"width", id}};
  EXPECT_EQ(edge_drivers(), expected);
}

// A command that checked the text first would answer "Invalid drive type: Color" for the unknown
// id with a bad drive. The case expects the missing row instead, which fixes the order. The drive
// text must match exactly: neither a capital letter nor a trailing space is accepted.
TEST_F(ParamDefsTest, SetEdgeDriveLooksUpThePresetBeforeTheDriveText) {
  struct Case {
    std::string id;
    std::string drive;
    std::string error;  // empty: succeeds and `id` drives the channel alone
  };
  const std::vector<Case> cases = {
      {kNotes, "color", ""},
      {kNotes, "arrow", ""},
      {kNotes, "Color", "Invalid drive type: Color"},
      {kNotes, "", "Invalid drive type: "},
      {kNotes, "width ", "Invalid drive type: width "},
      {"nothing", "Color", "Query returned no rows"},
      {"nothing", "color", "Query returned no rows"},
      {kDomain, "color", "Query returned no rows"},  // a node definition is no edge definition
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " / " + c.drive);
    // The cases share one database, so the state is read again for each. By the third case kNotes
    // already drives both colour and arrow.
    const auto before = edge_drivers();
    auto got = set_edge_drive(state, c.id, c.drive);
    if (!c.error.empty()) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.error);
      EXPECT_EQ(edge_drivers(), before);
      continue;
    }
    ASSERT_TRUE(got) << got.error();
    auto expected = before;
    // Exactly one entry may differ: the old driver of this channel is replaced, and the other
    // three channels stay as they were.
    expected[c.drive] = c.id;
    EXPECT_EQ(edge_drivers(), expected);
  }
}

TEST_F(ParamDefsTest, DriveLookupsNamingNoDefinitionChangeNothing) {
  // Setting a drive needs the definition's preset, so an unknown id is an error here, while
  // updating or deleting an unknown id succeeds and changes nothing.
  auto got = set_drives_color(state, "nothing");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Query returned no rows");
  EXPECT_EQ(node_color_drivers(kMacro), kDomain);
}

TEST_F(ParamDefsTest, UpdatesRewriteTheirFieldsOnlyAndUnknownIdsChangeNothing) {
  // Written straight to the table, past the one-driver rule, so that kDirected holds two drive
  // flags which the update below must leave alone.
  sql(*conn, "UPDATE edge_param_defs SET drives_style=1 WHERE id='" + kDirected + "'");
  // The input carries the id, name, type, default and card flag. It has no drive flag or position,
  // so those columns have to keep their values. The type is stored as given, even one like
  // "free-form".
  auto node = update_node_param_def(state, {kDomain, "Area", "free-form", "x", false});
  ASSERT_TRUE(node) << node.error();
  const NodeParamDef& domain = node->param_defs[0];
  EXPECT_EQ(domain.display_name, "Area");
  EXPECT_EQ(domain.param_type, "free-form");
  EXPECT_EQ(domain.default_value, "x");
  EXPECT_FALSE(domain.show_on_card_default);
  EXPECT_TRUE(domain.drives_color);
  EXPECT_EQ(domain.sort_order, 0);

  auto edge = update_edge_param_def(state, {kDirected, "Arrow", "boolean", std::nullopt});
  ASSERT_TRUE(edge) << edge.error();
  // The definition is still second in the list because its position, 1, is not rewritten.
  const EdgeParamDef& directed = edge->edge_param_defs[1];
  EXPECT_EQ(directed.display_name, "Arrow");
  EXPECT_EQ(directed.default_value, std::nullopt);
  EXPECT_TRUE(directed.drives_arrow);
  EXPECT_TRUE(directed.drives_style);
  EXPECT_EQ(directed.sort_order, 1);

  // Read after the two updates above. The comparisons cover the whole settings value, so a change
  // to any definition or option it holds would show.
  const GraphSettings before = get_graph_settings(state).value();
  EXPECT_EQ(update_node_param_def(state, {"nothing", "N", "text", std::nullopt, true}).value(), before);
  EXPECT_EQ(update_edge_param_def(state, {"nothing", "N", "text", std::nullopt}).value(), before);
  EXPECT_EQ(delete_node_param_def(state, "nothing").value(), before);
  EXPECT_EQ(delete_edge_param_def(state, "nothing").value(), before);
}

TEST_F(ParamDefsTest, DeletingADefinitionRemovesItsOptionsAndStoredValues) {
  // One value for each of two node definitions, and one edge value. The edge needs both nodes, so
  // they are inserted first.
  sql(*conn,
      "INSERT INTO nodes (id, title, date_added, x, y, z_order) VALUES ('a', 'A', 't', 0, 0, 0), ('b', 'B', 't', 0, 0, "
      "0);"
      "INSERT INTO node_param_values (id, node_id, param_def_id, value, is_enabled) VALUES "
      "('v1', 'a', '" +
          kDomain + "', 'economic', 1), ('v2', 'a', '" + kStatus +
          "', 'expected', 1);"
          "INSERT INTO edges (id, source_id, target_id, created_at) VALUES ('e', 'a', 'b', 't');"
          "INSERT INTO edge_param_values (id, edge_id, param_def_id, value, is_enabled) VALUES "
          "('w', 'e', '" +
          kCausation + "', 'hedge', 1)");
  auto settings = delete_node_param_def(state, kDomain);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->param_defs.size(), 2u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM node_param_options WHERE param_def_id='" + kDomain + "'"), 0);
  // v2 belongs to kStatus and stays; only v1 goes with its definition.
  EXPECT_EQ(count("SELECT COUNT(*) FROM node_param_values"), 1);
  EXPECT_EQ(node_color_drivers(kMacro), "");  // the preset is left without a colour driver

  ASSERT_TRUE(delete_edge_param_def(state, kCausation));
  EXPECT_EQ(count("SELECT COUNT(*) FROM edge_param_options WHERE param_def_id='" + kCausation + "'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM edge_param_values"), 0);
  // The edge loses its stored value but is not itself deleted.
  EXPECT_EQ(count("SELECT COUNT(*) FROM edges"), 1);
}

TEST_F(ParamDefsTest, ACreateForAnUnknownPresetFailsOnTheForeignKey) {
  // Both tables are added up, so one number shows that neither failed create left a row behind.
  const auto defs = count("SELECT COUNT(*) FROM node_param_defs") + count("SELECT COUNT(*) FROM edge_param_defs");
  auto node = create_node_param_def(state, node_def("nothing", "N", true));
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error(), "FOREIGN KEY constraint failed");
  // All drive flags are on, so the create also has drivers to clear before or after its insert;
  // the failure must still be reported as the foreign key error.
  auto edge = create_edge_param_def(state, {"nothing", "E", "text", std::nullopt, true, true, true, true});
  ASSERT_FALSE(edge);
  EXPECT_EQ(edge.error(), "FOREIGN KEY constraint failed");
  EXPECT_EQ(count("SELECT COUNT(*) FROM node_param_defs") + count("SELECT COUNT(*) FROM edge_param_defs"), defs);
  // The failed node create asked for the colour drive, yet the macro preset keeps its seeded
  // driver.
  EXPECT_EQ(node_color_drivers(kMacro), kDomain);
}

}  // namespace
}  // namespace tes::test
