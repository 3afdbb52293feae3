import { describe, expect, it } from "vitest";
import { makeEdge, makeNode } from "../test/memoryGraphApi";
import { nodeDef, nodeValue, option } from "../test/presetFixtures";
import { csvPaths, edgesCsv, formulaGuard, nodesCsv } from "./csv";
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
    ["=1+1", "'=1+1"],
    ['=HYPERLINK("http://x","click")', `'=HYPERLINK("http://x","click")`],
    ["+SUM(A1)", "'+SUM(A1)"],
    ["-1+2", "'-1+2"],
    ["@cmd", "'@cmd"],
    ["\tx", "'\tx"],
    ["\rx", "'\rx"],
    ["-2.5", "-2.5"],
    ["+3", "+3"],
    ["a=b", "a=b"],
    [" =x", " =x"],
  ])("a spreadsheet reads %j as the text %j, never as a formula", (text, guarded) => {
    expect(formulaGuard(text)).toBe(guarded);
  });

  it("guards every text field, quoted or bare, but not the numbers", () => {
    const defs = [nodeDef("t", "=Total", [], { paramType: "text" })];
    const node = makeNode("@id", {
      title: "=1+1",
      description: '-"x"',
      x: -3,
      eventDate: "+1",
      paramValues: [nodeValue("@id", "t", "=A1,B1")],
    });
    expect(nodesCsv([node], defs)).toBe(
      "id,title,description,eventDate,x,y,confidence,impactMagnitude,'=Total\n" +
        `'@id,"'=1+1","'-""x""",+1,-3,0,,,"'=A1,B1"`,
    );
    expect(edgesCsv([makeEdge("=e", "@a", "b")])).toBe("id,sourceId,targetId\n'=e,'@a,b");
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

  it("writes Mermaid with generated ids, coded markup characters and every edge", () => {
    expect(mermaidText([N], [])).toBe(`flowchart LR\n  n0["Say #34;hi#34;, world"]`);
    const marked = makeNode("a;b", { title: '<b>C:\\new</b> & `#1` "x": 5% \n' + "y" });
    expect(mermaidText([N, marked], [edge, makeEdge("f", "a;b", "N")])).toBe(
      "flowchart LR\n" +
        '  n0["Say #34;hi#34;, world"]\n' +
        '  n1["#60;b#62;C#58;#92;new#60;/b#62; #38; #96;#35;1#96; #34;x#34;#58; 5#37; #10;y"]\n' +
        "  n0 --> n2\n" +
        "  n1 --> n0",
    );
  });

  it("writes DOT strings that always close", () => {
    expect(dotText([N], [])).toBe(
      'digraph G {\n  rankdir=LR;\n  node [shape=box];\n  "N" [label="Say \\"hi\\", world"];\n}',
    );
    const path = makeNode('C:\\"x', { title: "C:\\" });
    expect(dotText([makeNode("amp", { title: "a &amp; <b>" })], [])).toContain('"amp" [label="a &amp;amp; <b>"];');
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
    expect(mermaidText(nodes, [])).toBe(`flowchart LR\n  n0["Untitled node"]\n  n1["${"a".repeat(60)}…"]`);
  });
});
