// @vitest-environment node
// The production bundle as the desktop shell embeds it: index.html at the root of
// the output, every asset it names present, and paths that work from any base.

import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { build } from "vite";

const root = fileURLToPath(new URL("..", import.meta.url));
let out: string;
let html: string;

beforeAll(async () => {
  out = mkdtempSync(join(tmpdir(), "tessarin-dist-"));
  await build({ root, logLevel: "silent", build: { outDir: out, emptyOutDir: true } });
  html = readFileSync(join(out, "index.html"), "utf8");
}, 60_000);

afterAll(() => rmSync(out, { recursive: true, force: true }));

const refs = () => [...html.matchAll(/(?:src|href)="([^"]+)"/g)].map((m) => m[1]);

describe("built bundle", () => {
  it("has the page's fixed parts", () => {
    expect(html).toMatch(/<html lang="en">/);
    expect(html).toMatch(/<meta charset="UTF-8"/);
    expect(html).toMatch(/<title>Tessarin<\/title>/);
    expect(html).toMatch(/<meta name="viewport" content="width=device-width, initial-scale=1.0"/);
    expect(html).toMatch(/<script type="module"[^>]* src="\.\/assets\/[^"]+\.js"/);
    expect(html).toMatch(/<link rel="modulepreload"[^>]* href="\.\/assets\/react-[^"]+\.js"/);
    expect(html).toMatch(/<body>\s*<div id="root"><\/div>\s*<\/body>/);
  });

  it("names only relative paths, each present in the output", () => {
    const paths = refs();
    expect(paths).toEqual(expect.arrayContaining(["./favicon.ico", "./favicon.svg", "./apple-touch-icon.png"]));
    for (const p of paths) {
      expect(p.startsWith("./")).toBe(true);
      expect(existsSync(join(out, p))).toBe(true);
    }
  });

  it("puts the canvas library's styles before the application's", () => {
    const css = refs().filter((p) => p.endsWith(".css"));
    expect(css.length).toBeGreaterThan(0);
    const text = css.map((p) => readFileSync(join(out, p), "utf8")).join("\n");
    expect(text.indexOf(".react-flow")).toBeGreaterThanOrEqual(0);
    expect(text.indexOf(".react-flow")).toBeLessThan(text.indexOf(".app-loading"));
  });

  it("loads the PDF renderer and its worker only when asked, each a file of its own", () => {
    const assets = readdirSync(join(out, "assets"));
    const renderer = assets.filter((f) => /^pdf-[\w-]+\.js$/.test(f));
    const worker = assets.filter((f) => /^pdf\.worker\.min-[\w-]+\.mjs$/.test(f));
    expect(renderer).toHaveLength(1);
    expect(worker).toHaveLength(1);
    expect(html).not.toMatch(/pdf/);
    for (const f of [...renderer, ...worker]) expect(staticallyReached().has(f)).toBe(false);
  });

  it("loads the layout only when asked, in a worker of its own", () => {
    const chunks = readdirSync(join(out, "assets")).filter((f) => /^layout\.worker-[\w-]+\.js$/.test(f));
    expect(chunks).toHaveLength(1);
    expect(html).not.toMatch(/layout\.worker/);
    expect(staticallyReached().has(chunks[0])).toBe(false);
  });
});

/** Every chunk the entry reaches by static imports. */
function staticallyReached(): Set<string> {
  const entry = refs()
    .find((p) => /\/index-[\w-]+\.js$/.test(p))!
    .replace("./assets/", "");
  const reached = new Set<string>();
  const visit = (file: string) => {
    if (reached.has(file)) return;
    reached.add(file);
    const text = readFileSync(join(out, "assets", file), "utf8");
    for (const m of text.matchAll(/(?:^|[;\s}])import\s*(?!\()[^"'`;()]*?["'`]\.\/([^"'`]+)["'`]/g)) visit(m[1]);
  };
  visit(entry);
  expect(reached.size).toBeGreaterThan(1);
  return reached;
}
