// The content hash behind the dirty flag and the graph file as written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/graph_file.hpp"
#include "commands/graph_hash.hpp"
#include "json/value.hpp"
#include "json/write.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/graph_export.hpp"
#include "records/node.hpp"
#include "support/temp_dir.hpp"
#include "util/siphash.hpp"

namespace tes {
namespace {

// The path is built from this source file's own location: up from tests/graph_files to tests, then
// down into fixtures. Moving this file to another depth breaks the lookup. Each call decodes the
// file afresh, so a test may change the graph it gets without touching another test's.
GraphExport fixture_graph() {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "graph.tessarin";
  return decode_graph_export_json(test::read_file(path)).value();
}

TEST(GraphContentHash, IsTheSipHashOfTheCanonicalText) {
  // Bookmarks and notes are left unset, which the expected text spells as null. That text has its
  // keys in byte order, no spaces between tokens and no exportedAt, although the graph carries an
  // export time.
  GraphExport empty{10, "2025-01-01T00:00:00+00:00", {"P", {}, {}}, {}, {}, {}, std::nullopt, std::nullopt};
  SipHasher hasher = content_hasher();
  hasher.write_str(R"({"bookmarks":null,"edges":[],"graphNotes":null,"nodes":[],"regions":[],)"
                   R"("settings":{"edgeParamDefs":[],"paramDefs":[],"presetName":"P"},"version":10})");
  EXPECT_EQ(graph_content_hash(empty), hasher.finish());
}

// The value is fixed by the canonical text, not by how it is written: a graph with every kind
// of record and sub-record keeps its value.
TEST(GraphContentHash, TheFixtureKeepsItsValue) {
  // The number depends on the fixture file too: editing a hashed field there calls for a new
  // number, while a new export time or another record order does not.
  EXPECT_EQ(graph_content_hash(fixture_graph()), 10270520317062365920ull);
}

// Two tables of named edits run against one base hash: those in the first must leave it alone,
// those in the second must move it. A field that starts or stops counting towards the hash belongs
// in the matching table.
TEST(GraphContentHash, IgnoresExportTimeOrderAndSubRecordIds) {
  const GraphExport base = fixture_graph();
  // Some edits below index straight into the graph, so the fixture must hold at least one node,
  // edge and region, and a first parameter definition with an option.
  ASSERT_FALSE(base.nodes.empty());
  ASSERT_FALSE(base.nodes[0].links.empty());
  const std::uint64_t expected = graph_content_hash(base);
  const std::vector<std::pair<const char*, std::function<void(GraphExport&)>>> same = {
      {"export time", [](GraphExport& g) { g.exported_at = "2030-12-31T23:59:59.999999999+00:00"; }},
      {"node order", [](GraphExport& g) { std::reverse(g.nodes.begin(), g.nodes.end()); }},
      {"edge order", [](GraphExport& g) { std::reverse(g.edges.begin(), g.edges.end()); }},
      {"region order", [](GraphExport& g) { std::reverse(g.regions.begin(), g.regions.end()); }},
      {"sub-record order",
       [](GraphExport& g) {
         for (auto& n : g.nodes) {
           std::reverse(n.links.begin(), n.links.end());
           std::reverse(n.media.begin(), n.media.end());
           std::reverse(n.param_values.begin(), n.param_values.end());
         }
         for (auto& e : g.edges) std::reverse(e.param_values.begin(), e.param_values.end());
       }},
      {"sub-record ids",
       [](GraphExport& g) {
         for (auto& n : g.nodes) {
           // The braces build a complete new link from the old fields before the assignment, so
           // reading l.id, l.url and l.label here is sound. The second field names the owning
           // node, and the hash must ignore it as it does the link's own id.
           for (auto& l : n.links) l = {"new-" + l.id, "other-node", l.url, l.label};
           for (auto& m : n.media) m.id = "new-" + m.id;
           for (auto& p : n.param_values) p.id = "new-" + p.id;
         }
         for (auto& e : g.edges)
           for (auto& p : e.param_values) p = {"new-" + p.id, "other-edge", p.param_def_id, p.value, p.is_enabled};
       }},
  };
  for (const auto& [name, change] : same) {
    SCOPED_TRACE(name);
    // A fresh copy for each edit keeps the edits from adding up, so a failure points at the one
    // named in the trace.
    GraphExport changed = base;
    change(changed);
    EXPECT_EQ(graph_content_hash(changed), expected);
  }

  const std::vector<std::pair<const char*, std::function<void(GraphExport&)>>> different = {
      {"node id", [](GraphExport& g) { g.nodes[0].id += "x"; }},
      {"edge id", [](GraphExport& g) { g.edges[0].id += "x"; }},
      {"region id", [](GraphExport& g) { g.regions[0].id += "x"; }},
      {"option label", [](GraphExport& g) { g.settings.param_defs[0].options[0].label += "!"; }},
      {"definition order", [](GraphExport& g) { g.settings.param_defs[0].sort_order += 5; }},
      {"preset name", [](GraphExport& g) { g.settings.preset_name = "Other"; }},
      {"waypoint order",
       [](GraphExport& g) {
         // Every edge gets the same two points, so this edit moves the hash only if some edge in
         // the fixture has other waypoints, or none.
         for (auto& e : g.edges) e.waypoints = std::vector<WaypointPoint>{{1, 2}, {3, 4}};
       }},
      {"graph notes", [](GraphExport& g) { g.graph_notes = g.graph_notes.value_or("") + "."; }},
  };
  for (const auto& [name, change] : different) {
    SCOPED_TRACE(name);
    GraphExport changed = base;
    change(changed);
    EXPECT_NE(graph_content_hash(changed), expected);
  }
}

// Thousands of records of many lengths, whose texts fill several of the hash's buffers: the
// order they come in does not count, and a change to any one of them does.
TEST(GraphContentHash, ALargeGraphCountsEveryRecordInAnyOrder) {
  GraphExport graph = fixture_graph();
  // This has to be a copy, because the clear() on the next line destroys the node it is taken
  // from.
  const TesNode model = graph.nodes.at(0);
  graph.nodes.clear();
  for (int i = 0; i < 5000; ++i) {
    TesNode& n = graph.nodes.emplace_back(model);
    // 7919 shares no factor with 5000, so the ids are the numbers 0 to 4999, each once, in
    // scattered order: i = 1 gives n2919 and i = 2 gives n838. The list is therefore not sorted by
    // id to begin with.
    n.id = "n" + std::to_string(i * 7919 % 5000);
    // Lengths run from 0 to 599 and the letter changes with each node: i = 0 gives an empty text,
    // i = 1 gives 37 times 'b'. Together the descriptions come to about 1.5 million bytes.
    n.description = std::string(static_cast<std::size_t>(i * 37 % 600), static_cast<char>('a' + i % 26));
  }
  const std::uint64_t expected = graph_content_hash(graph);
  GraphExport reordered = graph;
  std::reverse(reordered.nodes.begin(), reordered.nodes.end());
  EXPECT_EQ(graph_content_hash(reordered), expected);
  // Rotating the reversed list gives an order that neither rises nor falls with the original
  // index, so a hash that only coped with a plain reversal would fail here.
  std::rotate(reordered.nodes.begin(), reordered.nodes.begin() + 1234, reordered.nodes.end());
  EXPECT_EQ(graph_content_hash(reordered), expected);
  // The first, a middle and the last record (index 0, 2500 and 4999) are tried, so that a record
  // dropped at either end of the list would show.
  for (const std::size_t at : {std::size_t{0}, std::size_t{2500}, graph.nodes.size() - 1}) {
    GraphExport changed = graph;
    changed.nodes[at].description->push_back('!');
    EXPECT_NE(graph_content_hash(changed), expected) << at;
  }
}

// The content hash as its procedure states it, on the value tree: the export time left out,
// the sub-record ids stripped, each list sorted by its elements' compact texts.
std::uint64_t hash_by_value_tree(const GraphExport& graph) {
  json::Value doc = records::to_hash_value(graph);
  json::Object& top = *doc.as_object();
  std::erase_if(top, [](const json::Member& m) { return m.first == "exportedAt"; });
  // Gives null when the object lacks the key, which lets the loops below skip lists that a record
  // kind does not have.
  const auto array_at = [](json::Object& object, std::string_view key) -> json::Array* {
    for (auto& [k, v] : object)
      if (k == key) return v.as_array();
    return nullptr;
  };
  for (const char* list : {"nodes", "edges", "regions"}) {
    json::Array* records = array_at(top, list);
    if (!records) continue;
    for (json::Value& record : *records)
      for (const char* sub : {"paramValues", "links", "media"})
        if (json::Array* entries = array_at(*record.as_object(), sub)) {
          // The ids go before the sort, since the entries are compared by their whole text and an
          // id left in would decide the order.
          for (json::Value& entry : *entries)
            std::erase_if(*entry.as_object(), [](const json::Member& m) {
              return m.first == "id" || m.first == "nodeId" || m.first == "edgeId";
            });
          std::stable_sort(entries->begin(), entries->end(), compare_json_by_text);
        }
    // The records are sorted only after their sub-record lists, because a record's text contains
    // those lists. Sorting the records first would order them by texts that change afterwards.
    std::stable_sort(records->begin(), records->end(), compare_json_by_text);
  }
  SipHasher hasher = content_hasher();
  hasher.write_str(json::to_hash_text(doc));
  return hasher.finish();
}

// Record texts that open alike for long stretches, differ only far in, in bytes above 0x7F, or
// not at all, in lists long and short and in sub-record lists: the streamed hash puts them in
// the same order as sorting the value tree by text does.
TEST(GraphContentHash, OrdersTextsThatOpenAlikeAsTheValueTreeDoes) {
  const GraphExport base = fixture_graph();
  const TesNode model = base.nodes.at(0);
  const TesEdge edge_model = base.edges.at(0);
  // Builds a graph of the given size from copies of one node and one edge, keeping the fixture's
  // settings, regions and notes. The varied fields depend on the index alone, so a failing size
  // can be reproduced.
  const auto graph_of = [&](int nodes, int edges) {
    GraphExport g = base;
    g.nodes.clear();
    g.edges.clear();
    for (int i = 0; i < nodes; ++i) {
      TesNode& n = g.nodes.emplace_back(model);
      n.id = "n" + std::to_string(i);
      // Only seven different dates occur, so many nodes agree on this field and must be ordered by
      // a later one.
      n.date_added = "2025-01-01T00:00:00." + std::to_string(i % 7) + "Z";
      // Descriptions that share ever longer openings, with bytes above 0x7F near their ends.
      n.description =
          std::string(static_cast<std::size_t>(i % 45) * 8, 'x') + (i % 3 ? "\xc3\xa9" : "z") + std::to_string(i % 11);
      // Node i gets i % 5 parameter values whose definitions are out of order: i = 4 gives def1,
      // def2, def0, def1. The two def1 entries differ in their value, 0 and 27 letters long, so
      // the sub-record sort has ties to break.
      n.param_values.clear();
      for (int p = 0; p < i % 5; ++p)
        n.param_values.push_back({"pv" + std::to_string(p), n.id, "def" + std::to_string((i + p) % 3),
                                  std::string(static_cast<std::size_t>(p) * 9, 'v'), p % 2 == 0, false});
    }
    // push_back accepts a reference to an element of the same vector, even when it has to
    // reallocate. The guard keeps index 1 in range.
    if (nodes > 1) g.nodes.push_back(g.nodes[1]);  // one text twice
    for (int i = 0; i < edges; ++i) {
      TesEdge& e = g.edges.emplace_back(edge_model);
      // The ids open with 0, 16 or 32 zeros: i = 3 gives edge-3, while i = 5 has 32 zeros before
      // its 5.
      e.id = "edge-" + std::string(static_cast<std::size_t>(i % 3) * 16, '0') + std::to_string(i);
    }
    return g;
  };
  for (const auto& [nodes, edges] : {std::pair{3, 2}, std::pair{200, 40}, std::pair{1500, 700}}) {
    SCOPED_TRACE(nodes);
    GraphExport graph = graph_of(nodes, edges);
    EXPECT_EQ(graph_content_hash(graph), hash_by_value_tree(graph));
    // Reversing the nodes gives both procedures a different starting order, in case the first one
    // happened to suit the streamed hash.
    std::reverse(graph.nodes.begin(), graph.nodes.end());
    EXPECT_EQ(graph_content_hash(graph), hash_by_value_tree(graph));
  }
  // The untouched fixture brings in links, which the generated nodes merely repeat, and its own
  // parameter values.
  EXPECT_EQ(graph_content_hash(base), hash_by_value_tree(base));
}

TEST(GraphContentHash, AbsentAndEmptyBookmarksDiffer) {
  GraphExport graph = fixture_graph();
  graph.bookmarks.reset();
  const std::uint64_t absent = graph_content_hash(graph);
  // An empty string is a value of its own, whereas an unset field is written as null.
  graph.bookmarks = "";
  EXPECT_NE(graph_content_hash(graph), absent);
}

TEST(CompareJsonByText, OrdersByCompactBytes) {
  EXPECT_TRUE(compare_json_by_text(json::Value("a"), json::Value("b")));
  EXPECT_FALSE(compare_json_by_text(json::Value("b"), json::Value("a")));
  // Equal texts must not count as less in either direction; the sorts that use this function need
  // a strict ordering.
  EXPECT_FALSE(compare_json_by_text(json::Value(1), json::Value(1)));
  EXPECT_TRUE(compare_json_by_text(json::Value(1), json::Value(10)));            // a prefix first
  EXPECT_TRUE(compare_json_by_text(json::Value("z"), json::Value("\xc3\xa9")));  // bytes as unsigned
  // Keys are put in order before the comparison: the left side reads {"a":2,"b":1} and comes
  // before {"b":0} at the first key. In the order given, "b":1 against "b":0 would make it the
  // larger.
  EXPECT_TRUE(compare_json_by_text(json::Value(json::Object{{"b", 1}, {"a", 2}}), json::Value(json::Object{{"b", 0}})));
}

TEST(WriteGraphFile, WritesTheIndentedDocumentIntoNewFolders) {
  test::TempDir dir;
  GraphExport graph = fixture_graph();
  const auto path = dir / "deep" / "er" / "map.tessarin";
  ASSERT_EQ(write_graph_file(path.string(), graph), Status{});
  const std::string text = test::read_file(path);
  EXPECT_TRUE(text.starts_with("{\n  \"version\": 10,\n  \"exportedAt\": \""));
  EXPECT_TRUE(text.ends_with("\n}"));
  std::size_t at = 0;
  for (const char* key :
       {"version", "exportedAt", "settings", "nodes", "edges", "regions", "bookmarks", "graphNotes"}) {
    // A line break, exactly two spaces and a quote match top-level keys only, as nested ones are
    // indented further. Each search starts at the previous hit, so the keys must also come in this
    // order, which is not the sorted order of the hash text.
    std::size_t found = text.find("\n  \"" + std::string(key) + "\": ", at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found;
  }
  EXPECT_EQ(decode_graph_export_json(text).value(), graph);
}

TEST(WriteGraphFile, AFailedWriteKeepsTheOldFile) {
  test::TempDir dir;
  const auto path = dir / "map.tessarin";
  test::write_file(path, "previous");
  // A file-size limit makes the write fail part way.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Exceeding the limit normally raises SIGXFSZ, which ends the process. With the signal ignored,
  // the write returns an error instead.
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  // Only the soft limit is lowered, so the process may raise it again without privileges. The
  // graph is far longer than 64 bytes.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Status written = write_graph_file(path.string(), fixture_graph());
  // The limit holds for the whole process, so it is lifted before any check that might write a
  // report to a file.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "File too large (os error 27)");
  EXPECT_EQ(test::read_file(path), "previous");
  // The one entry is map.tessarin itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

TEST(WriteGraphFile, AFolderThatCannotBeMadeIsTheSystemsText) {
  test::TempDir dir;
  // A regular file stands where a folder is needed, so creating sub beneath it fails with ENOTDIR,
  // number 20.
  test::write_file(dir / "file", "x");
  EXPECT_EQ(write_graph_file((dir / "file" / "sub" / "map.tessarin").string(), fixture_graph()).error(),
            "Not a directory (os error 20)");
}

}  // namespace
}  // namespace tes
