import { describe, expect, it } from "vitest";
import { makeEdge, makeNode } from "../test/memoryGraphApi";
import { nodeDef, nodeValue, option } from "../test/presetFixtures";
import { csvPaths, edgesCsv, nodesCsv } from "./csv";
import { dotText, mermaidText } from "./textGraphs";

// The "Macro Economics" definitions, as far as the export reads them.
const MACRO = [
  nodeDef("dom", "Domain", [option("dom", "political", "Political"), option("dom", "market", "Financial")], {
    paramType: "select_color",
  }),
  nodeDef("st", "Status", [option("st", "confirmed", "Confirmed")], { paramType: "select_color" }),
  nodeDef("reg", "Region", [option("reg", "global", "Global")], { paramType: "select_color" }),
];
const N = makeNode("N", {
  title: 'Say "hi", world',
  x: 10,
  y: -2.5,
  confidence: 80,
  eventDate: "2024-01-02",
  paramValues: [nodeValue("N", "dom", "market")],
});

describe("the CSV export", () => {
  it("writes a node of Macro Economics with its option label and empty columns", () => {
    expect(nodesCsv([N], MACRO)).toBe(
      "id,title,description,eventDate,x,y,confidence,impactMagnitude,Domain,Status,Region\n" +
        'N,"Say ""hi"", world","",2024-01-02,10,-2.5,80,,Financial,,',
    );
    expect(edgesCsv([])).toBe("id,sourceId,targetId");
  });

  it("quotes every field that needs it, so each row keeps the header's columns", () => {
    const defs = [nodeDef("t", "Notes, short", [], { paramType: "text" }), nodeDef("s", "Kind", [], {})];
    const node = makeNode("a,b", {
      title: "",
      description: null,
      eventDate: '2024 "late"',
      paramValues: [nodeValue("a,b", "t", "x\ny", false), nodeValue("a,b", "s", "unknown")],
    });
    expect(nodesCsv([node, makeNode("m", { paramValues: [nodeValue("m", "t", "")] })], defs)).toBe(
      'id,title,description,eventDate,x,y,confidence,impactMagnitude,"Notes, short",Kind\n' +
        '"a,b","","","2024 ""late""",0,0,,,"x\ny",unknown\n' +
        'm,"m","",,0,0,,,,',
    );
    const uuid = "3f2b1c4d-0000-4000-8000-000000000001";
    expect(edgesCsv([makeEdge(uuid, "s,1", uuid)])).toBe(`id,sourceId,targetId\n${uuid},"s,1",${uuid}`);
  });

  it.each([
    ["/out/map", "/out/map.csv", "/out/map-edges.csv"],
    ["/out/map.csv", "/out/map.csv", "/out/map-edges.csv"],
    ["C:\\out\\map-NODES.csv", "C:\\out\\map-NODES.csv", "C:\\out\\map-edges.csv"],
    ["/out/map.CSV", "/out/map.CSV.csv", "/out/map.CSV-edges.csv"],
  ])("a chosen %j writes %j and %j", (answer, nodesPath, edgesPath) => {
    expect(csvPaths(answer)).toEqual({ nodesPath, edgesPath });
  });
});

describe("the text exports", () => {
  const edge = makeEdge("e", "N", "gone");

  it("writes Mermaid with apostrophes for quotes, and every edge", () => {
    expect(mermaidText([N], [])).toBe(`flowchart LR\n  N["Say 'hi', world"]`);
    expect(mermaidText([N], [edge])).toBe(`flowchart LR\n  N["Say 'hi', world"]\n  N --> gone`);
  });

  it("writes DOT strings that always close", () => {
    expect(dotText([N], [])).toBe(
      'digraph G {\n  rankdir=LR;\n  node [shape=box];\n  "N" [label="Say \\"hi\\", world"];\n}',
    );
    const path = makeNode('C:\\"x', { title: "C:\\" });
    expect(dotText([path], [makeEdge("e", 'C:\\"x', "gone")])).toBe(
      'digraph G {\n  rankdir=LR;\n  node [shape=box];\n  "C:\\\\\\"x" [label="C:\\\\"];\n  "C:\\\\\\"x" -> "gone";\n}',
    );
  });

  it("labels a node as its card does", () => {
    const line = "a".repeat(61);
    const nodes = [
      makeNode("f", { title: " ", kind: "file" }),
      makeNode("d", { title: "", description: `\n ${line}\nx` }),
    ];
    expect(mermaidText(nodes, [])).toBe(`flowchart LR\n  f["Untitled node"]\n  d["${"a".repeat(60)}…"]`);
  });
});
