// The single-row and list readers of links, media items and edge external ids, over a real
// tab database: what each answers for a stored, a missing and an unreadable row, and the
// order of the lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "commands/edge_rows.hpp"
#include "commands/link_media_rows.hpp"
#include "db/sqlite.hpp"
#include "records/field_table.hpp"
#include "support/node_fixture.hpp"
#include "util/result.hpp"

namespace tes {
namespace {

// Holds the rows that the readers are tried on, and turns their differently typed results into
// text so that one table of cases can cover them all.
class LinkMediaRowsTest : public test::NodeFixture {
 protected:
  // Node n carries the links and media. Node bare has neither, which gives the empty case for the
  // next sort order, and it is also the edge's target.
  void SetUp() override {
    NodeFixture::SetUp();
    insert_node("n");
    insert_node("bare");
    // Ids that sort against the order of insertion.
    exec("INSERT INTO node_links VALUES ('l2', 'n', 'https://b', 'B'), ('l1', 'n', 'https://a', NULL)");
    // m4 is inserted before m0 but has the higher sort order, so a list in insertion order would
    // fail. Its show_on_card of 2 checks that a nonzero number other than 1 reads as true.
    exec(
        "INSERT INTO node_media VALUES ('m4', 'n', 'four', 'f.png', 'file', 'image', 4, 2), "
        "('m0', 'n', '', 'g.png', 'url', 'video', 0, 0)");
    insert_edge("e1", "n", "bare");
    exec("UPDATE edges SET external_id = 'k1' WHERE id = 'e1'");
  }

  // A result as one text: the record's JSON or "error: " and the text.
  template <class T>
  static std::string shown(const Result<T>& r) {
    // Errors get a prefix, so a failure cannot pass for a value with the same text.
    if (!r) return "error: " + r.error();
    return shown_value(*r);
  }
  template <class T>
  static std::string shown_value(const T& v) {
    // The branch is chosen at compile time. Pairs, strings and integers are written out directly,
    // an optional is unwrapped by a second call or reads "none", and what remains, records and
    // lists of them, goes through the JSON writer.
    if constexpr (std::is_same_v<T, std::pair<std::string, std::string>>) return v.first + "|" + v.second;
    else if constexpr (std::is_same_v<T, std::string>) return v;
    else if constexpr (std::is_same_v<T, std::int64_t>) return std::to_string(v);
    else if constexpr (requires { v.has_value(); }) return v ? shown_value(*v) : "none";
    else return records::to_text(v);
  }
};

// Readers named query_ for a media or link row report a missing row as an error, while the find_
// ones answer with an empty optional. Both report a column they cannot read as an error, whereas
// the lists leave such a row out and return the rest.
TEST_F(LinkMediaRowsTest, ReadersAnswerRowsMissesAndColumnErrors) {
  struct Case {
    const char* name;
    const char* damage;  // SQL run first, or ""
    std::function<std::string(db::Connection&)> read;
    std::string want;
  };
  const std::string no_rows = "error: Query returned no rows";
  // Expected records are compared as whole JSON texts, so key order, nulls and booleans count as
  // well as the values.
  const std::string m4 =
      R"({"id":"m4","nodeId":"n","label":"four","src":"f.png","srcType":"file","mediaType":"image","sortOrder":4,"showOnCard":true})";
  const std::string m0 =
      R"({"id":"m0","nodeId":"n","label":"","src":"g.png","srcType":"url","mediaType":"video","sortOrder":0,"showOnCard":false})";
  const std::string l2 = R"({"id":"l2","nodeId":"n","url":"https://b","label":"B"})";
  const std::string l1 = R"({"id":"l1","nodeId":"n","url":"https://a","label":null})";
  // These helpers build a reader for one id. The id is captured by value because the reader is
  // called later, in the loop, after the helper has returned.
  auto media = [](std::string id) { return [id](db::Connection& c) { return shown(query_node_media_row(c, id)); }; };
  auto link = [](std::string id) { return [id](db::Connection& c) { return shown(query_node_link_row(c, id)); }; };
  auto media_list = [](db::Connection& c) { return shown(list_node_media(c, "n")); };
  auto link_list = [](db::Connection& c) { return shown(list_node_links(c, "n")); };
  // The next order is the highest plus one, or 0 without media: orders 0 and 4 give 5. With 7.5
  // stored the sum is 8.5, a real, which the integer read refuses.
  auto next_order = [](std::string node) {
    return [node](db::Connection& c) { return shown(query_next_media_sort_order(c, node)); };
  };
  auto found_media = [](std::string id) {
    return [id](db::Connection& c) { return shown(find_node_media_row(c, id)); };
  };
  auto found_link = [](std::string id) { return [id](db::Connection& c) { return shown(find_node_link_row(c, id)); }; };
  // A wanted error names the column's index within its own query: src is column 0 for the media
  // source, while sort_order is column 6 of a full media row. The external ids k1 and K1 differ
  // only in case and must not match.
  const std::vector<Case> cases{
      {"media row, show_on_card 2 reads true", "", media("m4"), m4},
      {"missing media", "", media("nope"), no_rows},
      {"link with a NULL label", "", link("l1"), l1},
      {"missing link", "", link("nope"), no_rows},
      {"media row found", "", found_media("m4"), m4},
      {"media row not found", "", found_media("nope"), "none"},
      {"link found", "", found_link("l1"), l1},
      {"link not found", "", found_link("nope"), "none"},
      {"media source", "", [](db::Connection& c) { return shown(find_media_source(c, "m0")); }, "g.png|url"},
      {"missing media source", "", [](db::Connection& c) { return shown(find_media_source(c, "x")); }, "none"},
      {"media by sort order", "", media_list, "[" + m0 + "," + m4 + "]"},
      {"links in insertion order", "", link_list, "[" + l2 + "," + l1 + "]"},
      {"no media: next order 0", "", next_order("bare"), "0"},
      {"orders 0 and 4: next order 5", "", next_order("n"), "5"},
      {"next order of a real sort order", "UPDATE node_media SET sort_order = 7.5 WHERE id = 'm4'", next_order("n"),
       "error: Invalid column type Real at index: 0, name: COALESCE(MAX(sort_order)+1, 0)"},
      {"edge by external id", "", [](db::Connection& c) { return shown(query_edge_id_by_external_id(c, "k1")); }, "e1"},
      {"no edge with that external id", "",
       [](db::Connection& c) { return shown(query_edge_id_by_external_id(c, "K1")); }, "none"},
      {"real sort order", "UPDATE node_media SET sort_order = 2.5 WHERE id = 'm4'", media("m4"),
       "error: Invalid column type Real at index: 6, name: sort_order"},
      {"real sort order, found", "UPDATE node_media SET sort_order = 2.5 WHERE id = 'm4'", found_media("m4"),
       "error: Invalid column type Real at index: 6, name: sort_order"},
      {"real sort order left out", "UPDATE node_media SET sort_order = 2.5 WHERE id = 'm4'", media_list,
       "[" + m0 + "]"},
      {"url not UTF-8", "UPDATE node_links SET url = CAST(X'FF' AS TEXT) WHERE id = 'l2'", link("l2"),
       "error: Conversion error from type Text at index: 2, invalid utf-8 sequence of 1 bytes from index 0"},
      {"url not UTF-8 left out", "UPDATE node_links SET url = CAST(X'FF' AS TEXT) WHERE id = 'l2'", link_list,
       "[" + l1 + "]"},
      {"src a blob", "UPDATE node_media SET src = X'00' WHERE id = 'm0'",
       [](db::Connection& c) { return shown(find_media_source(c, "m0")); },
       "error: Invalid column type Blob at index: 0, name: src"},
  };
  // Each case runs inside a savepoint, so its damage is undone before the next one and all start
  // from the rows of SetUp.
  for (const Case& c : cases) {
    exec("SAVEPOINT damage");
    if (*c.damage) exec(c.damage);
    EXPECT_EQ(c.read(conn()), c.want) << c.name;
    exec("ROLLBACK TO damage");
    // ROLLBACK TO undoes the changes but leaves the savepoint open. Without the release,
    // savepoints would pile up and the transaction would stay open.
    exec("RELEASE damage");
  }
}

}  // namespace
}  // namespace tes
