/*
 * Checks how node rows become records and how records are written back, including the JSON text of
 * tags and data source and the links, media and parameter values that hang on a node. Rows are
 * mostly planted with raw SQL, which lets them hold values of the wrong type, and are then read by
 * `load_node` and `load_all_nodes`, which must agree. Malformed JSON text reads as empty, a node
 * row with a wrongly typed column fails alone but is skipped in the list, and a bad sub-row is
 * dropped by both loaders. `write_full_node` stores a node and its sub-records in one transaction,
 * while `upsert_node_param_values` leaves the transaction to its caller.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/node_rows.hpp"
#include "db/column_rows.hpp"
#include "json/value.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "support/node_fixture.hpp"

namespace tes {
namespace {

using test::NodeFixture;
using Strings = std::vector<std::string>;

// ---------------------------------------------------------------- JSON-valued columns

TEST(NodeColumnTexts, TagsToText) {
  // No tags are written as an empty JSON array, not as an empty text.
  EXPECT_EQ(tags_to_json_text({}), "[]");
  EXPECT_EQ(tags_to_json_text({"a", "say \"hi\"", "é"}), R"(["a","say \"hi\"","é"])");
}

TEST(NodeColumnTexts, TagsFromText) {
  struct Case {
    std::optional<std::string> text;
    Strings tags;
  };
  // It is all or nothing: one element that is not a string, as in ["a",2], also discards the good
  // "a" before it. Spaces between the tokens are allowed, but text after the closing bracket is
  // not.
  for (const Case& c : std::vector<Case>{{std::nullopt, {}},
                                         {"[]", {}},
                                         {"not json", {}},
                                         {"[1]", {}},
                                         {R"(["a",2])", {}},
                                         {R"({"a":"b"})", {}},
                                         {R"(["x","y"] trailing)", {}},
                                         {R"([ "x" , "y\"" ])", {"x", "y\""}}})
    EXPECT_EQ(tags_from_json_text(c.text), c.tags) << c.text.value_or("NULL");
}

TEST(NodeColumnTexts, DataSourceBothWays) {
  EXPECT_EQ(parse_json_column(std::nullopt), std::nullopt);
  EXPECT_EQ(parse_json_column("{oops"), std::nullopt);
  // The text "null" is a value that is present, a JSON null, and must stay distinct from an absent
  // column or unparsable text, which both give nullopt.
  EXPECT_EQ(parse_json_column("null"), std::optional<json::Value>(json::Value()));
  auto object = parse_json_column(R"({"url":"u","n":[1,2.5]})");
  ASSERT_TRUE(object);
  // The value is parsed and written anew, not kept as text: n now comes before url, although the
  // input had them the other way round.
  EXPECT_EQ(optional_to_text(object), R"({"n":[1,2.5],"url":"u"})");
  EXPECT_EQ(optional_to_text(std::nullopt), std::nullopt);
  EXPECT_EQ(optional_to_text(json::Value()), "null");
}

// ---------------------------------------------------------------- loading

class NodeRowsTest : public NodeFixture {};

TEST_F(NodeRowsTest, MissingNodeIsNoRows) {
  auto node = load_node(conn(), "nope");
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error(), "Query returned no rows");
}

TEST_F(NodeRowsTest, ReadsEveryColumn) {
  // The values stand in the order of kNodeColumns, so a column added or moved there needs the same
  // change here.
  exec("INSERT INTO nodes (" + db::column_names(kNodeColumns) +
       R"() VALUES ('n1', 'Title', 'Desc', '2024-05-01', '2025-01-02T03:04:05+00:00',
          3, -4.5, '#fff', 80, -2, 'ext-1', '["a","b"]', '{"k":1}', 1, 0, -7, 'note', 120, NULL, 0, 1))");
  TesNode node = load_node(conn(), "n1").value();
  // Fields not set below are checked too, against the defaults of a fresh record: height is NULL
  // in the row, for example, and the node has no links.
  TesNode want;
  want.id = "n1";
  want.title = "Title";
  want.description = "Desc";
  want.event_date = "2024-05-01";
  want.date_added = "2025-01-02T03:04:05+00:00";
  want.x = 3;  // an INTEGER in a REAL column reads as a float
  want.y = -4.5;
  want.color = "#fff";
  want.confidence = 80;
  want.impact_magnitude = -2;
  want.external_id = "ext-1";
  want.tags = {"a", "b"};
  want.data_source = json::Value(json::Object{{"k", json::Value(1)}});
  want.is_pinned = true;
  want.z_order = -7;
  want.kind = "note";
  want.width = 120;
  want.render_markdown = false;
  EXPECT_EQ(node, want);
}

TEST_F(NodeRowsTest, UnparsableJsonColumnsReadAsEmpty) {
  exec(
      "INSERT INTO nodes (id, title, date_added, tags, data_source) VALUES "
      "('n1', 't', 'd', 'not a list', '{broken')");
  // The load succeeds because both columns do hold text; only a wrong storage type, such as a blob
  // in tags, fails the row.
  TesNode node = load_node(conn(), "n1").value();
  EXPECT_TRUE(node.tags.empty());
  EXPECT_EQ(node.data_source, std::nullopt);
}

// The list reads every row into one record: each node gets its own tags, whatever the
// node before it held, as the whole reader makes of its column text.
TEST_F(NodeRowsTest, TagsOfEachListedNodeAreTheirColumnText) {
  // The order of the cases matters. Three tags are followed by one and then by none, and malformed
  // texts come after good ones, so tags left over from the row before would show up.
  const std::vector<std::pair<const char*, Strings>> cases{
      {R"(["one","two","three"])", {"one", "two", "three"}},
      {R"(["x"])", {"x"}},
      {"[]", {}},
      {R"(["a b","c"])", {"a b", "c"}},
      {R"([ "spaced" ])", {"spaced"}},
      {R"(["esc\"aped","\u0041"])", {"esc\"aped", "A"}},
      {R"(["café"])", {"café"}},
      {R"(["a",])", {}},
      {R"(["a""b"])", {}},
      {R"(["a",1])", {}},
      {R"(["open)", {}},
      {R"(["p","q"])", {"p", "q"}},
  };
  // The texts go into quoted SQL unescaped, so a new case must not contain a single quote.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Newest first: the dates fall as the cases go on.
    exec("INSERT INTO nodes (id, title, date_added, tags) VALUES ('n" + std::to_string(i) + "', 't', '" +
         std::to_string(2100 - i) + "-01-01', '" + cases[i].first + "')");
  }
  auto all = load_all_nodes(conn()).value();
  // The loop below indexes both lists together, so a differing size has to stop the test here.
  ASSERT_EQ(all.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(all[i].id, "n" + std::to_string(i));
    EXPECT_EQ(all[i].tags, cases[i].second) << cases[i].first;
    // Ties the list's reading of tags to the single-text reader, so that the two cannot drift
    // apart.
    EXPECT_EQ(all[i].tags, tags_from_json_text(cases[i].first)) << cases[i].first;
  }
}

TEST_F(NodeRowsTest, UnreadableNodeRowFailsLoadNodeAndIsLeftOutOfTheList) {
  struct Case {
    const char* set;
    const char* error;
  };
  // Each case is a SET clause and the error it must give; the index is the column's place in the
  // row, counted from 0. SQLite lets these values in because column types only suggest a
  // conversion: 2.5 cannot become an integer without loss, 'wide' is no number, and a blob is
  // never converted. The CAST case does have the type Text and fails later, on its encoding.
  const std::vector<Case> cases{
      {"confidence = 2.5", "Invalid column type Real at index: 8, name: confidence"},
      {"z_order = 1.5", "Invalid column type Real at index: 15, name: z_order"},
      {"title = X'00'", "Invalid column type Blob at index: 1, name: title"},
      {"description = X'6869'", "Invalid column type Blob at index: 2, name: description"},
      {"width = 'wide'", "Invalid column type Text at index: 17, name: width"},
      {"title = CAST(X'FF' AS TEXT)",
       "Conversion error from type Text at index: 1, invalid utf-8 sequence of 1 bytes from index 0"},
      {"tags = X'5B5D'", "Invalid column type Blob at index: 11, name: tags"},
  };
  insert_node("good", "2025-01-01");
  for (const Case& c : cases) {
    // Every round starts from a fresh row, so the damage of one case does not carry over. The same
    // link is inserted again each time, which counts on this delete to take the previous one
    // along.
    exec("DELETE FROM nodes WHERE id = 'bad'");
    // Being newer than "good", this row comes first in the list, so the loader has to carry on
    // past it.
    insert_node("bad", "2025-02-01");
    exec("INSERT INTO node_links VALUES ('l-bad', 'bad', 'u', NULL)");
    exec(std::string("UPDATE nodes SET ") + c.set + " WHERE id = 'bad'");
    auto node = load_node(conn(), "bad");
    ASSERT_FALSE(node) << c.set;
    EXPECT_EQ(node.error(), c.error);
    auto all = load_all_nodes(conn()).value();
    ASSERT_EQ(all.size(), 1u) << c.set;
    EXPECT_EQ(all[0].id, "good");
    EXPECT_TRUE(all[0].links.empty());  // the unreadable node's link is dropped with it
  }
}

TEST_F(NodeRowsTest, UnreadableSubRowsAreLeftOut) {
  insert_node("n1");
  auto defs = node_def_ids();
  // Each of the three tables gets one readable row and one with a wrongly typed column: a blob as
  // label here, then 1.5 as sort position and 0.5 as a flag.
  exec("INSERT INTO node_links VALUES ('l1', 'n1', 'https://a', NULL), ('l2', 'n1', 'https://b', X'00')");
  exec(
      "INSERT INTO node_media VALUES ('m1', 'n1', '', 'a.png', 'file', 'image', 0, 1), "
      "('m2', 'n1', '', 'b.png', 'file', 'image', 1.5, 1)");
  exec("INSERT INTO node_param_values VALUES ('v1', 'n1', '" + defs[0] +
       "', 'x', 1, 0), "
       "('v2', 'n1', '" +
       defs[1] + "', 'y', 0.5, 0)");
  // The same checks run on the node from either loader, since both must drop the same rows and
  // still answer the node.
  for (const TesNode& node : {load_node(conn(), "n1").value(), load_all_nodes(conn()).value().at(0)}) {
    ASSERT_EQ(node.links.size(), 1u);
    EXPECT_EQ(node.links[0].id, "l1");
    ASSERT_EQ(node.media.size(), 1u);
    EXPECT_EQ(node.media[0].id, "m1");
    ASSERT_EQ(node.param_values.size(), 1u);
    EXPECT_EQ(node.param_values[0], (NodeParamValue{"v1", "n1", defs[0], "x", true, false}));
  }
}

TEST_F(NodeRowsTest, MediaComeInSortOrderFromBothLoaders) {
  insert_node("n1");
  // The item at position 3 is inserted before the one at position 1, so reading in insertion order
  // would fail.
  exec(
      "INSERT INTO node_media VALUES ('m3', 'n1', 'c', 'c', 'url', 'video', 3, 0), "
      "('m1', 'n1', 'a', 'a', 'file', 'image', 1, 1)");
  for (const TesNode& node : {load_node(conn(), "n1").value(), load_all_nodes(conn()).value().at(0)}) {
    ASSERT_EQ(node.media.size(), 2u);
    EXPECT_EQ(node.media[0], (NodeMedia{"m1", "n1", "a", "a", "file", "image", 1, true}));
    EXPECT_EQ(node.media[1], (NodeMedia{"m3", "n1", "c", "c", "url", "video", 3, false}));
  }
}

TEST_F(NodeRowsTest, ListIsNewestFirstWithSubRecordsOnTheirOwnNodes) {
  // An empty table gives an empty list, not the "no rows" error of a single load.
  EXPECT_TRUE(load_all_nodes(conn()).value().empty());
  insert_node("old", "2024-01-01T00:00:00+00:00");
  insert_node("new", "2025-06-01T00:00:00+00:00");
  insert_node("twin-a", "2025-01-01T00:00:00+00:00");
  insert_node("twin-b", "2025-01-01T00:00:00+00:00");
  exec("INSERT INTO node_links VALUES ('l-old', 'old', 'u1', 'one'), ('l-new', 'new', 'u2', NULL)");
  exec("INSERT INTO node_media VALUES ('m-new', 'new', '', 's', 'file', 'image', 0, 1)");
  exec("INSERT INTO node_param_values VALUES ('v-old', 'old', '" + node_def_ids()[0] + "', NULL, 1, 1)");

  auto nodes = load_all_nodes(conn()).value();
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0].id, "new");
  EXPECT_EQ(nodes[3].id, "old");
  // Both have the same date, so their order between themselves is not fixed; sorting the ids keeps
  // the test from depending on it.
  Strings twins{nodes[1].id, nodes[2].id};
  std::sort(twins.begin(), twins.end());
  EXPECT_EQ(twins, (Strings{"twin-a", "twin-b"}));

  EXPECT_EQ(nodes[0].links, (std::vector<NodeLink>{{"l-new", "new", "u2", std::nullopt}}));
  EXPECT_EQ(nodes[0].media.size(), 1u);
  EXPECT_TRUE(nodes[0].param_values.empty());
  EXPECT_EQ(nodes[3].links, (std::vector<NodeLink>{{"l-old", "old", "u1", "one"}}));
  EXPECT_TRUE(nodes[3].media.empty());
  EXPECT_EQ(nodes[3].param_values.size(), 1u);
  // Comparing whole records also covers the sub-records, so a link or value attached to the wrong
  // node is noticed.
  for (const TesNode& node : nodes) EXPECT_EQ(node, load_node(conn(), node.id).value());
}

// More nodes than the engine binds parameters in one statement.
TEST_F(NodeRowsTest, GraphLargerThanTheParameterLimitLoads) {
  // A new value of -1 only asks for the limit and leaves it unchanged.
  const int limit = sqlite3_limit(conn().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
  const int n = limit + 100;
  // Dates are padded to eight digits so that they sort as text in the order of k: 00000009 comes
  // before 00000010, where 9 would come after 10. The highest k is therefore the newest node and
  // heads the list.
  exec("WITH RECURSIVE i(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM i WHERE k < " + std::to_string(n) +
       ") INSERT INTO nodes (id, title, date_added) SELECT 'n' || k, 't', printf('2025-%08d', k) FROM i");
  // Links go to rows 1, 1001, 2001 and so on, which spreads them over the whole range, including
  // nodes beyond the first batch of any split query.
  exec("INSERT INTO node_links SELECT 'l' || id, id, 'u', NULL FROM nodes WHERE rowid % 1000 = 1");
  exec("INSERT INTO node_media (id, node_id, src, sort_order) VALUES ('m', 'n1', 's', 0)");
  auto nodes = load_all_nodes(conn());
  ASSERT_TRUE(nodes) << nodes.error();
  ASSERT_EQ(nodes->size(), static_cast<std::size_t>(n));
  EXPECT_EQ(nodes->front().id, "n" + std::to_string(n));
  EXPECT_EQ(nodes->back().id, "n1");
  EXPECT_EQ(nodes->back().media.size(), 1u);
  std::size_t links = 0;
  for (const TesNode& node : *nodes) {
    links += node.links.size();
    for (const NodeLink& link : node.links) EXPECT_EQ(link.node_id, node.id);
  }
  // The total shows that no link was lost or read twice; the loop above shows that each sits on
  // its own node.
  EXPECT_EQ(links, static_cast<std::size_t>(count("SELECT COUNT(*) FROM node_links")));
}

// ---------------------------------------------------------------- writing

// A node with one of each sub-record, as a caller would restore it.
TesNode full_node(const std::string& id, const std::string& def) {
  // `def` has to be the id of a stored parameter definition for the write to succeed; some tests
  // pass an unknown one to make it fail. The other ids derive from `id`, as in "l-n1" and
  // "ext-n1", and tests rely on those names.
  TesNode node;
  node.id = id;
  node.title = "Full";
  node.description = "d";
  node.date_added = "2025-03-04T05:06:07.5+00:00";
  node.x = 1.25;
  node.y = -2;
  node.confidence = 3;
  node.external_id = "ext-" + id;
  node.tags = {"t"};
  node.data_source = json::Value(json::Array{json::Value("a")});
  // Sub-records carry the node id themselves, and the writer stores that one: a link naming
  // another node is not redirected to this node.
  node.links = {{"l-" + id, id, "https://x", "X"}};
  node.media = {{"m-" + id, id, "cap", "p.png", "file", "image", 4, false}};
  node.param_values = {{"v-" + id, id, def, "val", true, true}};
  node.is_expand_pinned = true;
  node.z_order = 9;
  node.kind = "group";
  node.height = 80;
  node.show_thumbnail = false;
  return node;
}

TEST_F(NodeRowsTest, WriteFullNodeRoundTrips) {
  TesNode node = full_node("n1", node_def_ids()[0]);
  auto written = write_full_node(conn(), node);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, node);
  EXPECT_EQ(texts("SELECT tags || ' ' || data_source FROM nodes"), Strings{R"(["t"] ["a"])"});
  EXPECT_FALSE(conn().in_transaction());
}

TEST_F(NodeRowsTest, WriteFullNodeWithABadSubRecordWritesNothing) {
  TesNode node = full_node("n1", node_def_ids()[0]);
  // The node, its first link and its other sub-records are all good, so only this second link can
  // cause the failure.
  node.links.push_back({"l-2", "no-such-node", "https://y", std::nullopt});
  auto written = write_full_node(conn(), node);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "FOREIGN KEY constraint failed");

  node = full_node("n1", "no-such-definition");
  written = write_full_node(conn(), node);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "FOREIGN KEY constraint failed");

  // The sum over the four tables is 0 only if the valid rows of both attempts were undone as well.
  EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM nodes) + (SELECT COUNT(*) FROM node_links) + "
                  "(SELECT COUNT(*) FROM node_media) + (SELECT COUNT(*) FROM node_param_values)"),
            0);
  EXPECT_FALSE(conn().in_transaction());
}

// A plain replace would delete the other holder of the external id, and its edges with it.
TEST_F(NodeRowsTest, ExternalIdOfAnotherNodeFailsAndDeletesNothing) {
  insert_node("other");
  insert_node("peer");
  // This is the external id that full_node gives to n1, so the write below collides with a node of
  // a different id.
  exec("UPDATE nodes SET external_id = 'ext-n1' WHERE id = 'other'");
  insert_edge("e1", "other", "peer");
  exec("INSERT INTO node_links VALUES ('l-other', 'other', 'u', NULL)");

  auto written = write_full_node(conn(), full_node("n1", node_def_ids()[0]));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "UNIQUE constraint failed: nodes.external_id");
  EXPECT_EQ(texts("SELECT id FROM nodes ORDER BY id"), (Strings{"other", "peer"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM edges"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM node_links"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM node_media"), 0);
  EXPECT_FALSE(conn().in_transaction());
}

// Writing over a node that is still stored updates it in place: its edges, embedding and the
// sub-records the record does not carry stay.
TEST_F(NodeRowsTest, WritingOverAStoredNodeKeepsWhatRefersToIt) {
  auto defs = node_def_ids();
  insert_node("n1");
  insert_node("peer");
  insert_edge("e1", "n1", "peer");
  exec("INSERT INTO node_embeddings VALUES ('n1', 'm', 'h', 1, X'00000000')");
  exec("INSERT INTO node_links VALUES ('l-kept', 'n1', 'u', NULL)");
  // The record brings a value for the same definition under the id "v-n1". It has to take over
  // this row, not end up beside it.
  exec("INSERT INTO node_param_values VALUES ('v-old-id', 'n1', '" + defs[0] + "', 'old', 0, 0)");

  TesNode node = full_node("n1", defs[0]);
  auto written = write_full_node(conn(), node);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written->title, "Full");
  // The link stored earlier and the record's own: the answer is the node as it is now stored, not
  // a copy of the record passed in.
  EXPECT_EQ(written->links.size(), 2u);
  // The node's own value for the definition takes the record's id and content.
  EXPECT_EQ(written->param_values, node.param_values);
  // Deleting and inserting the node again would have taken the edge and the embedding with it.
  EXPECT_EQ(count("SELECT COUNT(*) FROM edges"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM node_embeddings"), 1);
}

// COMMIT itself fails (deferred foreign keys) and leaves the transaction open: it is rolled
// back and the COMMIT's text answered.
TEST_F(NodeRowsTest, FailedCommitIsRolledBack) {
  // Puts off foreign key checks until COMMIT, so the unknown definition passes its insert. SQLite
  // switches this off again at the next COMMIT or ROLLBACK, so it has to be set right before the
  // write.
  exec("PRAGMA defer_foreign_keys = ON");
  auto written = write_full_node(conn(), full_node("n1", "no-such-definition"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "FOREIGN KEY constraint failed");
  EXPECT_FALSE(conn().in_transaction());
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes"), 0);
}

// ---------------------------------------------------------------- parameter values

TEST_F(NodeRowsTest, UpsertInsertsUpdatesInPlaceAndLeavesOthers) {
  auto defs = node_def_ids();
  insert_node("n1");
  exec("INSERT INTO node_param_values VALUES ('kept-id', 'n1', '" + defs[0] + "', 'a', 1, 0)");
  exec("INSERT INTO node_param_values VALUES ('other-id', 'n1', '" + defs[1] + "', 'b', 1, 0)");
  std::string third = defs.size() > 2 ? defs[2] : "";
  // The test needs three definitions: one updated, one left alone and one given its first value.
  ASSERT_FALSE(third.empty());

  // The first definition appears twice, and the later entry must win. The second is not mentioned,
  // so its stored value must survive: the list is no full replacement.
  std::vector<NodeParamValueInput> values{
      {defs[0], "first", false, true}, {third, std::nullopt, true, false}, {defs[0], "second", true, true}};
  ASSERT_EQ(upsert_node_param_values(conn(), "n1", values), Status{});

  auto stored = load_node(conn(), "n1").value().param_values;
  // The expectations by position count on `node_def_ids` listing the ids in ascending order, so
  // that entry 0 belongs to defs[0].
  std::sort(stored.begin(), stored.end(), [](auto& a, auto& b) { return a.param_def_id < b.param_def_id; });
  ASSERT_EQ(stored.size(), 3u);
  // The row keeps its id through both updates; only the contents come from the last entry.
  EXPECT_EQ(stored[0], (NodeParamValue{"kept-id", "n1", defs[0], "second", true, true}));
  EXPECT_EQ(stored[1], (NodeParamValue{"other-id", "n1", defs[1], "b", true, false}));
  EXPECT_EQ(stored[2].id.size(), 36u);
  // In UUID text, index 14 follows 8 digits, a hyphen, 4 digits and a hyphen. It holds the
  // version, and 4 means a random UUID.
  EXPECT_EQ(stored[2].id[14], '4');
  EXPECT_EQ(stored[2].value, std::nullopt);
  EXPECT_TRUE(stored[2].is_enabled);
}

TEST_F(NodeRowsTest, UpsertStopsAtTheFirstFailure) {
  auto defs = node_def_ids();
  insert_node("n1");
  // The bad entry stands between two good ones, which shows both that the entry before it stays
  // and that the one after it is not tried.
  std::vector<NodeParamValueInput> values{
      {defs[0], "kept", true, false}, {"no-such-definition", "x", true, false}, {defs[1], "never", true, false}};
  auto done = upsert_node_param_values(conn(), "n1", values);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "FOREIGN KEY constraint failed");
  // No transaction of its own: the caller decides the fate of the first entry.
  EXPECT_EQ(texts("SELECT value FROM node_param_values"), Strings{"kept"});
}

}  // namespace
}  // namespace tes
