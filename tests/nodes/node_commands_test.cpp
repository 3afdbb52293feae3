/*
 * Runs the node commands against a real tab database and checks both the records they return and
 * the rows they leave behind. A table of all the commands under test is run as a whole for the
 * failures they share, a missing active tab and a poisoned lock. The other tests follow single
 * commands through create, update, delete and restore. Failure cases compare a text dump of the
 * graph, or single columns, from before and after, and check that no transaction stays open. Tests
 * share the fixture's state and connection, so rows written directly with SQL are seen by the
 * commands.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/node_attachments.hpp"
#include "commands/node_display.hpp"
#include "commands/nodes.hpp"
#include "json/value.hpp"
#include "records/field_table.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "support/node_fixture.hpp"

namespace tes {
namespace {

using test::NodeFixture;
using Strings = std::vector<std::string>;

// Every node command, with arguments that would succeed, reduced to its error (if any).
std::vector<std::pair<std::string, std::function<std::optional<std::string>(SharedAppState&)>>> every_command() {
  // Takes the differing result types of the commands and keeps only the error text, with no value
  // meaning success. The functions below capture it by copy, since they outlive this call.
  auto err = [](const auto& result) -> std::optional<std::string> {
    if (result) return std::nullopt;
    return result.error();
  };
  // Order matters, since the entries run one after another on the same database: the media
  // commands that name m come before the one that deletes it. Deleting the node "gone" or the link
  // "l", which do not exist, counts as success.
  return {
      {"get_all_nodes", [=](SharedAppState& s) { return err(get_all_nodes(s)); }},
      {"create_node", [=](SharedAppState& s) { return err(create_node(s, CreateNodeInput{})); }},
      {"update_node",
       [=](SharedAppState& s) {
         UpdateNodeInput in;
         in.id = "n";
         return err(update_node(s, in));
       }},
      {"delete_node", [=](SharedAppState& s) { return err(delete_node(s, "gone")); }},
      {"restore_node",
       [=](SharedAppState& s) {
         // The id r is not used by the fixture, so the restore inserts a new node instead of
         // meeting an existing one.
         TesNode node;
         node.id = "r";
         return err(restore_node(s, node));
       }},
      {"update_node_positions", [=](SharedAppState& s) { return err(update_node_positions(s, {})); }},
      {"set_node_size", [=](SharedAppState& s) { return err(set_node_size(s, "n", 1.0, 2.0)); }},
      {"set_node_z_order", [=](SharedAppState& s) { return err(set_node_z_order(s, "n", 1)); }},
      {"set_node_pinned", [=](SharedAppState& s) { return err(set_node_pinned(s, "n", true)); }},
      {"set_node_expand_pinned", [=](SharedAppState& s) { return err(set_node_expand_pinned(s, "n", true)); }},
      {"set_node_show_thumbnail", [=](SharedAppState& s) { return err(set_node_show_thumbnail(s, "n", true)); }},
      {"set_node_render_markdown", [=](SharedAppState& s) { return err(set_node_render_markdown(s, "n", true)); }},
      {"add_node_link", [=](SharedAppState& s) { return err(add_node_link(s, AddLinkInput{"n", "u", {}})); }},
      {"delete_node_link", [=](SharedAppState& s) { return err(delete_node_link(s, "l")); }},
      {"add_node_media",
       [=](SharedAppState& s) { return err(add_node_media(s, AddMediaInput{"n", "", "s", "file", "image"})); }},
      {"update_node_media", [=](SharedAppState& s) { return err(update_node_media(s, "m", "", "s", "file")); }},
      {"update_node_media_sort_order", [=](SharedAppState& s) { return err(update_node_media_sort_order(s, "m", 1)); }},
      {"update_node_media_show_on_card",
       [=](SharedAppState& s) { return err(update_node_media_show_on_card(s, "m", true)); }},
      {"delete_node_media", [=](SharedAppState& s) { return err(delete_node_media(s, "m")); }},
  };
}

// Starts each test with one node, n, and one media item, m, the ids that the command table names.
class NodeCommandsTest : public NodeFixture {
 protected:
  void SetUp() override {
    NodeFixture::SetUp();
    // So that every command of every_command() would succeed.
    insert_node("n");
    exec("INSERT INTO node_media (id, node_id, src) VALUES ('m', 'n', 's')");
  }

  // A whole-database fingerprint for "nothing changed" checks.
  std::string graph_dump() {
    // Joining text with a NULL gives NULL, and group_concat skips NULLs, so a node without a width
    // would drop out of the dump altogether; ifnull writes "-" instead. The aggregate always
    // returns one row, which at(0) takes. Edges are not part of the dump, so a test that cares
    // about them must query them itself.
    return texts(
               "SELECT group_concat(r, '|') FROM ("
               "SELECT id || title || x || y || ifnull(width, '-') || z_order || is_pinned AS r FROM nodes "
               "UNION ALL SELECT id || node_id FROM node_links UNION ALL SELECT id || sort_order FROM node_media "
               "UNION ALL SELECT id || ifnull(value, '-') FROM node_param_values)")
        .at(0);
  }
};

// Covers both ways of having no tab: an empty active id, and an id that matches no open tab. The
// error must be the same for both.
TEST_F(NodeCommandsTest, WithoutAnActiveTabNothingRuns) {
  // The lock is a temporary that ends with this statement, so the commands below can take it
  // themselves.
  state.lock()->active_tab_id = "";
  for (auto& [name, run] : every_command()) EXPECT_EQ(run(state), "No active tab") << name;
  state.lock()->active_tab_id = "closed-tab";
  for (auto& [name, run] : every_command()) EXPECT_EQ(run(state), "No active tab") << name;
}

TEST_F(NodeCommandsTest, PoisonedLockTouchesNothing) {
  // This first pass shows that each command succeeds with its arguments, so the errors of the
  // second pass can come only from the poisoning.
  for (auto& [name, run] : every_command()) EXPECT_EQ(run(state), std::nullopt) << name;
  // Taken after the first pass, because that pass itself changes the data.
  std::string before = graph_dump();
  state.poison();
  for (auto& [name, run] : every_command()) EXPECT_EQ(run(state), "poisoned lock: another task failed inside") << name;
  state.clear_poison();
  EXPECT_EQ(graph_dump(), before);
}

// ---------------------------------------------------------------- create, update

TEST_F(NodeCommandsTest, CreateWithOnlyTheRequiredFields) {
  // Backdates the existing node, so that the new one has the latest date and is expected first in
  // the list read at the end.
  exec("UPDATE nodes SET date_added = '2000-01-01T00:00:00+00:00'");
  CreateNodeInput input;
  input.x = 10;
  input.y = -5.5;
  TesNode node = create_node(state, input).value();
  EXPECT_EQ(node.id.size(), 36u);
  // The id is a version 4 UUID in its 36-character form: after 8 digits, a dash, 4 digits and a
  // dash, index 14 holds the version digit.
  EXPECT_EQ(node.id[14], '4');
  EXPECT_EQ(node.title, "");
  EXPECT_EQ(node.kind, "standard");
  EXPECT_TRUE(node.tags.empty());
  EXPECT_TRUE(node.param_values.empty());
  EXPECT_FALSE(node.is_pinned);
  EXPECT_FALSE(node.is_expand_pinned);
  EXPECT_EQ(node.z_order, 0);
  EXPECT_EQ(node.width, std::nullopt);
  EXPECT_EQ(node.height, std::nullopt);
  // Markdown and the thumbnail are on by default, unlike the two pin flags above.
  EXPECT_TRUE(node.render_markdown);
  EXPECT_TRUE(node.show_thumbnail);
  EXPECT_EQ(node.x, 10);
  EXPECT_EQ(node.y, -5.5);
  EXPECT_TRUE(node.date_added.ends_with("+00:00")) << node.date_added;
  // Absent tags are stored as an empty JSON array, while an absent data source is stored as SQL
  // NULL and not as the JSON text null.
  EXPECT_EQ(texts("SELECT tags FROM nodes WHERE id = '" + node.id + "'"), Strings{"[]"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes WHERE id = '" + node.id + "' AND data_source IS NULL"), 1);
  EXPECT_EQ(get_all_nodes(state).value().at(0), node);
}

TEST_F(NodeCommandsTest, CreateStoresEveryGivenField) {
  auto defs = node_def_ids();
  CreateNodeInput input;
  input.title = "Rain";
  input.description = "heavy";
  input.event_date = "2024-02-03";
  input.color = "#123456";
  input.confidence = 70;
  input.impact_magnitude = -3;
  input.external_id = "ext-1";
  input.tags = {"w", "x\"y"};
  // The keys are given as z, then a. The stored text checked below has a first, so the column
  // holds the object with sorted keys and not the input's own spelling.
  input.data_source = records::decode_json<json::Value>(R"({"z":1,"a":[true,null]})").value();
  input.kind = "note";
  // Two entries for one definition store one row, holding the later entry.
  input.param_values = {
      {defs[0], "first", true, false}, {defs[1], std::nullopt, false, true}, {defs[0], "second", false, true}};
  TesNode node = create_node(state, input).value();
  EXPECT_EQ(node.title, "Rain");
  EXPECT_EQ(node.description, "heavy");
  EXPECT_EQ(node.event_date, "2024-02-03");
  EXPECT_EQ(node.color, "#123456");
  EXPECT_EQ(node.confidence, 70);
  EXPECT_EQ(node.impact_magnitude, -3);
  EXPECT_EQ(node.external_id, "ext-1");
  EXPECT_EQ(node.tags, (Strings{"w", "x\"y"}));
  EXPECT_EQ(node.data_source, input.data_source);
  EXPECT_EQ(node.kind, "note");
  EXPECT_EQ(texts("SELECT tags || data_source FROM nodes WHERE id = '" + node.id + "'"),
            Strings{R"(["w","x\"y"]{"a":[true,null],"z":1})"});
  // Three entries were given for two definitions, which leaves two rows.
  EXPECT_EQ(count("SELECT COUNT(*) FROM node_param_values WHERE node_id = '" + node.id + "'"), 2);
  // The columns are joined without a separator: the value "second", then is_enabled 0 and
  // show_on_card 1, make "second01".
  EXPECT_EQ(
      texts("SELECT value || is_enabled || show_on_card FROM node_param_values WHERE param_def_id = '" + defs[0] + "'"),
      Strings{"second01"});
}

TEST_F(NodeCommandsTest, CreateFailuresRollBackEverything) {
  auto defs = node_def_ids();
  // Gives the existing node the external id that the second case asks for. The column is unique,
  // so this works only while there is a single node.
  exec("UPDATE nodes SET external_id = 'taken'");
  std::string before = graph_dump();
  struct Case {
    const char* name;
    std::function<void(CreateNodeInput&)> change;
    const char* error;
  };
  // In the first case the node and a good value come before the bad one, so the rollback has rows
  // to undo. In the second the node's own insert is refused.
  const std::vector<Case> cases{
      {"unknown definition after a good one",
       [&](CreateNodeInput& in) { in.param_values = {{defs[0], "v", true, true}, {"no-such-def", "v", true, true}}; },
       "FOREIGN KEY constraint failed"},
      {"external id held by another node", [](CreateNodeInput& in) { in.external_id = "taken"; },
       "UNIQUE constraint failed: nodes.external_id"},
  };
  for (const Case& c : cases) {
    CreateNodeInput input;
    input.title = "x";
    c.change(input);
    auto node = create_node(state, input);
    ASSERT_FALSE(node) << c.name;
    EXPECT_EQ(node.error(), c.error) << c.name;
    EXPECT_EQ(graph_dump(), before) << c.name;
    // A transaction left open would keep the shared connection inside it for the commands that
    // follow.
    EXPECT_FALSE(conn().in_transaction()) << c.name;
  }
}

// A COMMIT that fails leaves the transaction open; the command rolls it back.
TEST_F(NodeCommandsTest, FailedCommitIsRolledBackWithItsText) {
  std::string before = graph_dump();
  // Puts the foreign key check off until COMMIT, so the insert with the unknown definition goes
  // through and the COMMIT is what fails. SQLite turns the setting off again when the transaction
  // ends, so it must be set right before the command under test.
  exec("PRAGMA defer_foreign_keys = ON");
  CreateNodeInput input;
  input.param_values = {{"no-such-def", "v", true, true}};
  auto node = create_node(state, input);
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error(), "FOREIGN KEY constraint failed");
  EXPECT_FALSE(conn().in_transaction());
  EXPECT_EQ(graph_dump(), before);
  // The connection goes on working.
  EXPECT_TRUE(create_node(state, CreateNodeInput{}));
}

// The node first gets values in every group: fields that an update replaces, fields set only at
// creation, and display settings that have commands of their own. The update then has to change
// the first group and leave the others.
TEST_F(NodeCommandsTest, UpdateRewritesTheEditableFieldsOnly) {
  auto defs = node_def_ids();
  CreateNodeInput create;
  create.title = "Old";
  create.color = "#fff";
  create.tags = {"keep?"};
  create.external_id = "ext";
  create.data_source = json::Value("src");
  create.kind = "group";
  create.param_values = {{defs[0], "a", true, false}, {defs[1], "b", true, false}};
  TesNode created = create_node(state, create).value();
  ASSERT_TRUE(set_node_size(state, created.id, 100.0, 50.0));
  ASSERT_TRUE(set_node_z_order(state, created.id, 4));
  ASSERT_EQ(set_node_pinned(state, created.id, true), Status{});
  ASSERT_EQ(set_node_render_markdown(state, created.id, false), Status{});
  // The order of the values in the record is not assumed, so the id for the first definition is
  // looked up. It is compared later to show that the row was updated and not replaced.
  std::string kept_value_id =
      created.param_values[0].param_def_id == defs[0] ? created.param_values[0].id : created.param_values[1].id;

  // Colour and tags are left out on purpose, as is the value of the second definition. The omitted
  // fields are cleared, but the omitted value is kept.
  UpdateNodeInput update;
  update.id = created.id;
  update.title = "New";
  update.description = "d";
  update.x = 7;
  update.y = 8;
  update.confidence = 1;
  update.param_values = {{defs[0], "a2", false, true}};
  TesNode node = update_node(state, update).value();

  EXPECT_EQ(node.title, "New");
  EXPECT_EQ(node.description, "d");
  EXPECT_EQ(node.color, std::nullopt);  // omitted: cleared
  EXPECT_TRUE(node.tags.empty());       // omitted: emptied
  EXPECT_EQ(node.confidence, 1);
  EXPECT_EQ(node.x, 7);
  EXPECT_EQ(node.y, 8);
  // Left as they were.
  EXPECT_EQ(node.date_added, created.date_added);
  EXPECT_EQ(node.external_id, "ext");
  EXPECT_EQ(node.data_source, json::Value("src"));
  EXPECT_EQ(node.kind, "group");
  EXPECT_EQ(node.width, 100);
  EXPECT_EQ(node.height, 50);
  EXPECT_EQ(node.z_order, 4);
  EXPECT_TRUE(node.is_pinned);
  EXPECT_FALSE(node.render_markdown);
  // The named definition is updated in place; the other value stays.
  ASSERT_EQ(node.param_values.size(), 2u);
  for (const NodeParamValue& v : node.param_values) {
    if (v.param_def_id == defs[0]) {
      // The whole value is compared, including its id: deleting and inserting the row again would
      // give another id and fail here.
      EXPECT_EQ(v, (NodeParamValue{kept_value_id, node.id, defs[0], "a2", false, true}));
    } else {
      EXPECT_EQ(v.value, "b");
    }
  }
}

// The same unknown id gives two different errors, depending on whether values come with it.
TEST_F(NodeCommandsTest, UpdateFailures) {
  UpdateNodeInput update;
  update.id = "missing";
  auto node = update_node(state, update);
  ASSERT_FALSE(node);
  // With no values to write, the missing node shows up only as a row that cannot be read.
  EXPECT_EQ(node.error(), "Query returned no rows");

  // The definition exists, so the key that fails is the node's. The error differs from the one
  // above because the value is written before the missing node is noticed.
  update.param_values = {{node_def_ids()[0], "v", true, true}};
  node = update_node(state, update);
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error(), "FOREIGN KEY constraint failed");

  // A failing value rolls back the node's own change.
  update.id = "n";
  // The new title is valid by itself, so finding the old one afterwards shows that the node's
  // change and its values share one transaction.
  update.title = "changed";
  update.param_values = {{"no-such-def", "v", true, true}};
  node = update_node(state, update);
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error(), "FOREIGN KEY constraint failed");
  // "T n" is the title that insert_node gave the node.
  EXPECT_EQ(texts("SELECT title FROM nodes WHERE id = 'n'"), Strings{"T n"});
  EXPECT_FALSE(conn().in_transaction());
}

// ---------------------------------------------------------------- delete, restore

TEST_F(NodeCommandsTest, DeleteCascadesAndRestoreBringsTheNodeBack) {
  auto defs = node_def_ids();
  std::string edge_def = edge_def_id();
  // The far end of the edges has to be a node that survives the delete, so that the edges vanish
  // because of the deleted node alone.
  insert_node("peer");
  CreateNodeInput input;
  input.title = "Doomed";
  input.tags = {"t"};
  // A fraction inside an object checks that the JSON column survives the round trip through delete
  // and restore.
  input.data_source = json::Value(json::Object{{"k", json::Value(2.5)}});
  input.param_values = {{defs[0], "v", true, true}};
  std::string id = create_node(state, input).value().id;
  ASSERT_TRUE(add_node_link(state, {id, "https://a", "A"}));
  ASSERT_TRUE(add_node_link(state, {id, "https://b", std::nullopt}));
  ASSERT_TRUE(add_node_media(state, {id, "one", "1.png", "file", "image", true}));
  ASSERT_TRUE(add_node_media(state, {id, "two", "https://v", "url", "video", false}));
  // Only the width is set, so the restore must bring back an absent height as absent and not as 0.
  ASSERT_TRUE(set_node_size(state, id, 10.0, std::nullopt));
  ASSERT_EQ(set_node_expand_pinned(state, id, true), Status{});
  exec("INSERT INTO node_embeddings VALUES ('" + id + "', 'm', 'h', 1, X'00000000')");
  // Two edges touch the node, one in each direction, and both must go. The third joins two other
  // nodes and must stay.
  insert_edge("out", id, "peer");
  insert_edge("in", "peer", id);
  insert_edge("other", "peer", "n");
  // This value hangs on an edge and not on the node, so it is removed only if the delete cascades
  // twice: from the node to its edge, then to the edge's value.
  exec("INSERT INTO edge_param_values VALUES ('ev', 'out', '" + edge_def + "', 'x', 1)");
  // The full record, with its links, media and values, is what the restore is given later. The id
  // check below guards against having picked another node from the list.
  TesNode before = get_all_nodes(state).value().at(0);
  ASSERT_EQ(before.id, id);

  ASSERT_EQ(delete_node(state, id), Status{});
  const std::vector<TesNode> after = get_all_nodes(state).value();
  for (const auto& node : after) EXPECT_NE(node.id, id);
  const std::string of_node = " WHERE node_id = '" + id + "'";
  for (const char* table : {"node_links", "node_media", "node_param_values", "node_embeddings"})
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table + of_node), 0) << table;
  // The restore below takes a node record only, so it is checked against that record and not
  // against the deleted edges.
  EXPECT_EQ(texts("SELECT id FROM edges"), Strings{"other"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM edge_param_values"), 0);

  auto restored = restore_node(state, before);
  ASSERT_TRUE(restored) << restored.error();
  // Equality covers the ids and dates too: the node comes back as it was and not as a new one.
  EXPECT_EQ(*restored, before);
  EXPECT_EQ(get_all_nodes(state).value().at(0), before);
  // Comparing the JSON as well checks the form in which the record is sent out, beyond the
  // equality of its fields.
  EXPECT_EQ(records::to_text(*restored), records::to_text(before));
}

// Deleting is judged by the end state: an id that names no node is no error, and nothing else is
// touched.
TEST_F(NodeCommandsTest, DeletingAnUnknownIdSucceeds) {
  std::string before = graph_dump();
  EXPECT_EQ(delete_node(state, "nobody"), Status{});
  EXPECT_EQ(graph_dump(), before);
}

}  // namespace
}  // namespace tes
