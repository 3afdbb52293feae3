/*
 * Runs the commands that place, size, flag and decorate stored nodes against a database that
 * starts each test with nodes a, b and c. A test calls a command through `state`, then checks its
 * answer and reads the stored row back, with plain SQL or with `load_node` on the same connection.
 * Unknown ids are treated in two ways: changes that answer the updated record fail with "Query
 * returned no rows", while position, flag and delete commands answer a plain success. Adding media
 * or a link to an unknown node is refused by the foreign key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "app/app_state.hpp"
#include "commands/node_attachments.hpp"
#include "commands/node_display.hpp"
#include "commands/node_rows.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "support/node_fixture.hpp"

namespace tes {
namespace {

using Strings = std::vector<std::string>;

// Also serves the media and link tests through an alias, so those begin with the same three nodes.
// "missing" must stay unused as an id, since the tests take it for a node that is not stored.
class NodeDisplayTest : public test::NodeFixture {
 protected:
  void SetUp() override {
    NodeFixture::SetUp();
    for (const char* id : {"a", "b", "c"}) insert_node(id);
  }

  // SQLite turns a REAL into text with a decimal point, so x = 5 and y = 6 read as "5.0,6.0". For
  // an id that is not stored, `at(0)` throws instead of giving an empty text.
  std::string position(const std::string& id) {
    return texts("SELECT x || ',' || y FROM nodes WHERE id = '" + id + "'").at(0);
  }

  // Counts the commits on the tab's connection while `run` runs.
  template <class F>
  int commits_during(F run) {
    int commits = 0;
    sqlite3* db = conn().handle();
    // A statement run outside an explicit transaction commits by itself and is counted too, so
    // separate updates of a, b and a again would give more than one.
    sqlite3_commit_hook(
        db,
        [](void* n) {
          ++*static_cast<int*>(n);
          // Zero lets the commit go on; any other answer would turn it into a rollback.
          return 0;
        },
        &commits);
    run();
    // The hook holds the address of the local counter, so it has to be removed before this method
    // returns.
    sqlite3_commit_hook(db, nullptr, nullptr);
    return commits;
  }
};

TEST_F(NodeDisplayTest, PositionsAreOneTransaction) {
  std::vector<NodePosition> moves{{"a", 1, 2}, {"missing", 9, 9}, {"b", 3.5, -4}, {"a", 5, 6}};
  // The unknown id in the middle of the batch neither fails it nor stops the entries after it.
  int commits = commits_during([&] { EXPECT_EQ(update_node_positions(state, moves), Status{}); });
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(position("a"), "5.0,6.0");  // the later position of a repeated id wins
  EXPECT_EQ(position("b"), "3.5,-4.0");
  EXPECT_EQ(position("c"), "0.0,0.0");
  // An empty batch is a success as well, and must not leave a transaction open.
  EXPECT_EQ(update_node_positions(state, {}), Status{});
  EXPECT_FALSE(conn().in_transaction());
}

TEST_F(NodeDisplayTest, AFailingPositionStoresNone) {
  // A NaN is stored as NULL, which the NOT NULL column refuses.
  std::vector<NodePosition> moves{{"a", 1, 2}, {"b", std::numeric_limits<double>::quiet_NaN(), 0}, {"c", 3, 3}};
  // The refused entry stands in the middle. Node a finding itself back at 0.0,0.0 shows that an
  // update made before the failure is undone, and c shows that nothing after it is stored.
  auto done = update_node_positions(state, moves);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "NOT NULL constraint failed: nodes.x");
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(position(id), "0.0,0.0") << id;
  EXPECT_FALSE(conn().in_transaction());
}

TEST_F(NodeDisplayTest, SizeStoresBothDimensions) {
  struct Case {
    std::optional<double> width, height;
  };
  // The cases run on the same node, one after the other: the second has to clear the width of 120
  // that the first stored, so an absent dimension means "unset", not "leave as it is".
  for (const Case& c : std::vector<Case>{{120, std::nullopt}, {std::nullopt, std::nullopt}, {80.5, 40}}) {
    TesNode node = set_node_size(state, "a", c.width, c.height).value();
    EXPECT_EQ(node.width, c.width);
    EXPECT_EQ(node.height, c.height);
    // An absent height must be stored as NULL, not as 0, which the answered record alone would not
    // prove.
    EXPECT_EQ(count("SELECT COUNT(*) FROM nodes WHERE id = 'a' AND height IS NULL"), c.height ? 0 : 1);
  }
  auto missing = set_node_size(state, "missing", 1.0, 1.0);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Query returned no rows");
}

TEST_F(NodeDisplayTest, ZOrder) {
  EXPECT_EQ(set_node_z_order(state, "a", -12).value().z_order, -12);
  EXPECT_EQ(count("SELECT z_order FROM nodes WHERE id = 'a'"), -12);
  auto missing = set_node_z_order(state, "missing", 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Query returned no rows");
}

TEST_F(NodeDisplayTest, FlagSetters) {
  struct Case {
    const char* column;
    Status (*set)(SharedAppState&, const std::string&, bool);
  };
  // Each setter is paired with the column it must write, so a setter that writes another flag's
  // column is caught.
  for (const Case& c : std::vector<Case>{{"is_pinned", set_node_pinned},
                                         {"is_expand_pinned", set_node_expand_pinned},
                                         {"show_thumbnail", set_node_show_thumbnail},
                                         {"render_markdown", set_node_render_markdown}}) {
    const std::string stored = std::string("SELECT ") + c.column + " FROM nodes WHERE id = 'b'";
    // Whatever the column holds at first, this sequence needs a change in both directions, so a
    // setter that ignores its argument fails.
    for (bool value : {true, false, true}) {
      ASSERT_EQ(c.set(state, "b", value), Status{}) << c.column;
      // Stored as the integers 1 and 0.
      EXPECT_EQ(texts("SELECT typeof(" + std::string(c.column) + ") FROM nodes WHERE id = 'b'"), Strings{"integer"});
      EXPECT_EQ(count(stored), value ? 1 : 0) << c.column;
    }
    EXPECT_EQ(c.set(state, "missing", false), Status{}) << c.column;
  }
}

// ---------------------------------------------------------------- links and media

using NodeMediaTest = NodeDisplayTest;

// A new item takes the largest position of its own node plus one, or 0 when the node has no media.
TEST_F(NodeMediaTest, SortPositionsFollowTheLargestStored) {
  auto add = [&](const std::string& node, const std::string& label) {
    return add_node_media(state, {node, label, label + ".png", "file", "image", true}).value();
  };
  NodeMedia first = add("a", "one");
  NodeMedia second = add("a", "two");
  NodeMedia third = add("a", "three");
  EXPECT_EQ(first.sort_order, 0);
  EXPECT_EQ(second.sort_order, 1);
  EXPECT_EQ(third.sort_order, 2);
  EXPECT_EQ(add("b", "own list").sort_order, 0);

  // Only this item moves; the others are not renumbered. The positions are now one 0, three 2 and
  // two 5, so the next item gets 5 + 1 = 6 rather than 3, the number of items.
  ASSERT_EQ(update_node_media_sort_order(state, second.id, 5), Status{});
  NodeMedia fourth = add("a", "four");
  EXPECT_EQ(fourth.sort_order, 6);
  Strings order;
  const TesNode a = load_node(conn(), "a").value();
  for (const NodeMedia& m : a.media) order.push_back(m.label);
  EXPECT_EQ(order, (Strings{"one", "three", "two", "four"}));

  // Deleting the first item leaves a gap; the next still goes after the largest.
  ASSERT_EQ(delete_node_media(state, first.id), Status{});
  // The positions left are 2, 5 and 6, which makes the next one 7.
  EXPECT_EQ(add("a", "five").sort_order, 7);
  EXPECT_EQ(delete_node_media(state, "no-such-media"), Status{});
}

TEST_F(NodeMediaTest, AddAnswersTheItemAsStored) {
  AddMediaInput input{"a", "cap", "https://v", "url", "video"};  // showOnCard left to its default
  NodeMedia media = add_node_media(state, input).value();
  // 36 characters is the length of a UUID written with its hyphens.
  EXPECT_EQ(media.id.size(), 36u);
  // The id is generated, so the expected record borrows it from the answer; 0 is the first
  // position in an empty list.
  EXPECT_EQ(media, (NodeMedia{media.id, "a", "cap", "https://v", "url", "video", 0, true}));
  EXPECT_EQ(load_node(conn(), "a").value().media, std::vector<NodeMedia>{media});

  ASSERT_EQ(update_node_media_show_on_card(state, media.id, false), Status{});
  EXPECT_FALSE(load_node(conn(), "a").value().media.at(0).show_on_card);

  auto orphan = add_node_media(state, {"missing", "", "s", "file", "image", true});
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error(), "FOREIGN KEY constraint failed");
  // Still the one item added above: the refused one left no row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM node_media"), 1);
}

TEST_F(NodeMediaTest, UpdateChangesLabelAndSourceOnly) {
  NodeMedia media = add_node_media(state, {"a", "cap", "old.png", "file", "audio", false}).value();
  // Position 3, "audio" and the hidden flag are values a newly added item would not get by
  // default, so losing them in the update would show.
  ASSERT_EQ(update_node_media_sort_order(state, media.id, 3), Status{});
  // A missing label is stored as an empty text; it does not mean that the old label "cap" is kept.
  NodeMedia updated = update_node_media(state, media.id, std::nullopt, "https://new", "url").value();
  EXPECT_EQ(updated, (NodeMedia{media.id, "a", "", "https://new", "url", "audio", 3, false}));
  EXPECT_EQ(update_node_media(state, media.id, "named", "x", "file").value().label, "named");

  auto missing = update_node_media(state, "no-such-media", "l", "s", "file");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Query returned no rows");
}

TEST_F(NodeMediaTest, Links) {
  NodeLink bare = add_node_link(state, {"a", "https://a", std::nullopt}).value();
  EXPECT_EQ(bare.id.size(), 36u);
  // Unlike a media label, a link label that is not given stays absent and is stored as NULL.
  EXPECT_EQ(bare, (NodeLink{bare.id, "a", "https://a", std::nullopt}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM node_links WHERE label IS NULL"), 1);
  NodeLink named = add_node_link(state, {"a", "https://b", "B"}).value();
  EXPECT_EQ(load_node(conn(), "a").value().links.size(), 2u);

  auto orphan = add_node_link(state, {"missing", "https://c", std::nullopt});
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error(), "FOREIGN KEY constraint failed");

  ASSERT_EQ(delete_node_link(state, bare.id), Status{});
  EXPECT_EQ(load_node(conn(), "a").value().links, std::vector<NodeLink>{named});
  EXPECT_EQ(delete_node_link(state, "no-such-link"), Status{});
}

}  // namespace
}  // namespace tes
