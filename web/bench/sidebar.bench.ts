// One keystroke in the sidebar's search over 5,000 nodes, 10,000 edges and 100
// regions: edge index, filter, sort and grouping, against a 16.7 ms frame.
// Run by hand: cd web && npx vitest bench --run bench/sidebar.bench.ts

import { bench, describe } from "vitest";
import { indexEdges } from "../src/sidebar/edgeIndex";
import { filterNodes, NO_FILTERS } from "../src/sidebar/filtering";
import { groupByRegion, sortNodes, type SortKey } from "../src/sidebar/listing";
import { makeEdge, makeNode, makeRegion } from "../src/test/memoryGraphApi";
import { edgeDef, edgeValue, nodeDef, nodeValue, option } from "../src/test/presetFixtures";

let seed = 42;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};

const words = ["rain", "flood", "harvest", "price", "demand", "river", "policy", "supply", "risk", "growth"];
const status = nodeDef(
  "status",
  "Status",
  ["open", "done", "late"].map((s) => option("status", s, s)),
);
const polarity = edgeDef("pol", "Polarity", [
  option("pol", "plus", "Reinforcing"),
  option("pol", "minus", "Balancing"),
]);

const nodes = Array.from({ length: 5000 }, (_, i) =>
  makeNode(`n${i}`, {
    title: `${words[i % 10]} ${words[(i * 7) % 10]} ${i}`,
    description: i % 3 === 0 ? `Notes on ${words[(i * 3) % 10]}` : null,
    eventDate: i % 4 === 0 ? null : `2024-${String((i % 12) + 1).padStart(2, "0")}-01`,
    x: (i % 100) * 250,
    y: Math.floor(i / 100) * 120,
    tags: i % 5 === 0 ? ["key"] : [],
    paramValues: [nodeValue(`n${i}`, "status", ["open", "done", "late"][i % 3])],
  }),
);
const edges = Array.from({ length: 10000 }, (_, i) =>
  makeEdge(`e${i}`, `n${Math.floor(random() * 5000)}`, `n${Math.floor(random() * 5000)}`, {
    paramValues: [edgeValue(`e${i}`, "pol", i % 2 ? "plus" : "minus")],
  }),
);
const regions = Array.from({ length: 100 }, (_, i) =>
  makeRegion(`r${i}`, {
    title: `Zone ${i}`,
    x: (i % 10) * 2500,
    y: Math.floor(i / 10) * 600,
    width: 2400,
    height: 580,
  }),
);

// The edge index is rebuilt only when the edges change; a keystroke reuses it.
const index = indexEdges(edges);

function keystroke(search: string, sort: SortKey) {
  const listed = filterNodes(nodes, index, { ...NO_FILTERS, search }, [status], [polarity]);
  const sorted = sortNodes(listed, sort, index.degree);
  return groupByRegion(sorted, regions, search);
}

const options = { time: 3000, warmupTime: 1000 };

describe("sidebar keystroke (5,000 nodes, 10,000 edges, 100 regions; frame 16.7 ms)", () => {
  bench(
    "search 'r' (most nodes match), sort A–Z",
    () => {
      keystroke("r", "title");
    },
    options,
  );
  bench(
    "search 'balanc' (edge option labels), sort # Edges",
    () => {
      keystroke("balanc", "degree");
    },
    options,
  );
  bench(
    "no search, sort Date, status filter",
    () => {
      const listed = filterNodes(
        nodes,
        index,
        { ...NO_FILTERS, nodeFilters: { status: "late" } },
        [status],
        [polarity],
      );
      groupByRegion(sortNodes(listed, "date", index.degree), regions, "");
    },
    options,
  );
  bench(
    "edge index after an edge change",
    () => {
      indexEdges(edges);
    },
    options,
  );
});

describe("sidebar keystroke, its steps over all 5,000 nodes", () => {
  const all = filterNodes(nodes, index, NO_FILTERS, [status], [polarity]);
  bench(
    "filter, search 'balanc'",
    () => {
      filterNodes(nodes, index, { ...NO_FILTERS, search: "balanc" }, [status], [polarity]);
    },
    options,
  );
  bench(
    "sort A–Z",
    () => {
      sortNodes(all, "title", index.degree);
    },
    options,
  );
  bench(
    "group by region",
    () => {
      groupByRegion(all, regions, "x");
    },
    options,
  );
});
