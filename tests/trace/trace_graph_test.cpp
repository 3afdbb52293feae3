#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "commands/trace_walk.hpp"
#include "records/edge.hpp"
#include "records/trace_result.hpp"
#include "trace/debug_flag.hpp"

namespace {

using tes::TraceDirection;
using tes::TraceEdge;
using tes::TraceResult;

constexpr auto kDown = TraceDirection::Downstream;
constexpr auto kUp = TraceDirection::Upstream;

// "A0 B1 C2 | e1 e2 | 2 2": nodes with hops, edge ids, reachedCount and maxHop.
std::string summary(const TraceResult& r) {
  std::string out;
  for (const auto& n : r.nodes) out += n.id + std::to_string(n.hop) + " ";
  out += "|";
  for (const auto& e : r.edge_ids) out += " " + e;
  out += " | " + std::to_string(r.reached_count) + " " + std::to_string(r.max_hop);
  return out;
}

// The graph of the example: e1 A→B, e2 B→C, e3 X→A, e4 B→A, e5 C→C.
const std::vector<TraceEdge> kExample = {
    {"e1", "A", "B"}, {"e2", "B", "C"}, {"e3", "X", "A"}, {"e4", "B", "A"}, {"e5", "C", "C"}};

TEST(TraceGraph, WalksTheGraphInEitherDirection) {
  struct Case {
    std::vector<TraceEdge> edges;
    std::string seed;
    TraceDirection direction;
    std::string expected;
  };
  const std::vector<TraceEdge> chain = {{"ab", "A", "B"}, {"bc", "B", "C"}};
  const std::vector<Case> cases = {
      {kExample, "A", kDown, "A0 B1 C2 | e1 e2 e4 e5 | 2 2"},
      {kExample, "A", kUp, "A0 B1 X1 | e1 e3 e4 | 2 1"},
      {kExample, "C", kDown, "C0 | e5 | 0 0"},  // a self-loop changes no hop
      {chain, "A", kDown, "A0 B1 C2 | ab bc | 2 2"},
      {chain, "C", kUp, "C0 B1 A2 | ab bc | 2 2"},
      {chain, "A", kUp, "A0 | | 0 0"},
      {{}, "lonely", kDown, "lonely0 | | 0 0"},
      {chain, "not-in-graph", kDown, "not-in-graph0 | | 0 0"},
      // Diamond: D once, at its shortest hop, and all four edges.
      {{{"1", "A", "B"}, {"2", "A", "C"}, {"3", "B", "D"}, {"4", "C", "D"}}, "A", kDown, "A0 B1 C1 D2 | 1 2 3 4 | 3 2"},
      // Parallel edges each count; an edge leaving a reached node adds its far end.
      {{{"p1", "A", "B"}, {"p2", "A", "B"}, {"bx", "B", "X"}}, "A", kDown, "A0 B1 X2 | bx p1 p2 | 2 2"},
      // An edge that only enters the reached set from outside is not listed.
      {{{"in", "X", "A"}, {"ab", "A", "B"}}, "A", kDown, "A0 B1 | ab | 1 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(summary(tes::trace_graph(c.seed, c.edges, c.direction)), c.expected) << "seed " << c.seed;
  }
}

TEST(TraceGraph, SortsIdsByTheirBytes) {
  // Capitals before small letters, a prefix before what extends it, non-ASCII last.
  const std::vector<TraceEdge> edges = {{"e-z", "s", "z"},   {"e-\xC3\xA9", "s", "\xC3\xA9"},
                                        {"e-ab", "s", "ab"}, {"e-a", "s", "a"},
                                        {"e-Z", "s", "Z"},   {"e-abc", "s", "abc"}};
  const TraceResult r = tes::trace_graph("s", edges, kDown);
  EXPECT_EQ(summary(r),
            "s0 Z1 a1 ab1 abc1 z1 \xC3\xA9"
            "1 | e-Z e-a e-ab e-abc e-z e-\xC3\xA9 | 6 1");
  EXPECT_EQ(r.seed_id, "s");
  EXPECT_EQ(r.direction, kDown);
}

TEST(TraceGraph, TheAnswerDoesNotDependOnTheEdgeOrder) {
  std::vector<TraceEdge> edges = kExample;
  edges.push_back({"e6", "C", "D"});
  edges.push_back({"e7", "D", "B"});
  const std::string expected = summary(tes::trace_graph("A", edges, kDown));
  std::mt19937 shuffle_source(7);
  for (int round = 0; round < 20; ++round) {
    std::ranges::shuffle(edges, shuffle_source);
    EXPECT_EQ(summary(tes::trace_graph("A", edges, kDown)), expected);
  }
  EXPECT_EQ(expected, "A0 B1 C2 D3 | e1 e2 e4 e5 e6 e7 | 3 3");
}

TEST(TraceGraph, TakesLoadedEdgesAsTheyCome) {
  std::vector<tes::TesEdge> loaded(2);
  loaded[0].id = "e1", loaded[0].source_id = "A", loaded[0].target_id = "B";
  loaded[1].id = "e0", loaded[1].source_id = "B", loaded[1].target_id = "C";
  const auto edges = tes::trace_edges(loaded);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[1].id, "e0");
  EXPECT_EQ(summary(tes::trace_graph("C", edges, kUp)), "C0 B1 A2 | e0 e1 | 2 2");
}

std::string captured_diagnostic(const TraceResult& r, std::string_view direction_text) {
  testing::internal::CaptureStderr();
  tes::write_trace_diagnostic(r.seed_id, direction_text, r);
  return testing::internal::GetCapturedStderr();
}

TEST(TraceDiagnostic, WrittenWhenTheFlagHoldsValidText) {
  tes::test::DebugFlag flag;
  const TraceResult r = tes::trace_graph("A", kExample, kDown);
  const std::string line = "[trace] seed=A dir=downstream reached=2 maxHop=2\n";
  flag.set("");
  EXPECT_EQ(captured_diagnostic(r, "downstream"), line);
  flag.set("1");
  EXPECT_EQ(captured_diagnostic(r, "downstream"), line);
  flag.set("caf\xC3\xA9");
  EXPECT_EQ(captured_diagnostic(r, "downstream"), line);
  flag.set("\xFF");  // not valid UTF-8
  EXPECT_EQ(captured_diagnostic(r, "downstream"), "");
  flag.unset();
  EXPECT_EQ(captured_diagnostic(r, "downstream"), "");
}

}  // namespace
