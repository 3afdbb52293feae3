import { describe, expect, it } from "vitest";
import { listSlices, OVERSCAN_PX, runSlice, steppedTop, type ListView } from "./rowWindow";

// 1,000 px of list on screen with 25 px rows: 40 rows, and 24 more on each side.
const at = (top: number): ListView => ({ top, height: 1000, rowHeight: 25 });
const pad = OVERSCAN_PX / 25;

describe("the node list's row window", () => {
  it.each([
    ["no view: the whole run", 0, 500, null, [0, 500]],
    ["at the top", 0, 5000, at(0), [0, 40 + pad]],
    ["scrolled into the middle", 0, 5000, at(50_000), [2000 - pad, 2040 + pad]],
    ["at the end", 0, 5000, at(124_000), [4960 - pad, 5000]],
    ["a run starting below the view", 200, 300, at(0), [0, 0]],
    ["a run that ended above the view", 0, 100, at(50_000), [100, 100]],
    ["a run whose start is in the view", 30, 1000, at(0), [0, 40 + pad - 30]],
  ] as const)("%s", (_, start, count, view, [from, to]) => {
    const slice = runSlice(start, count, view);
    expect([slice.from, slice.to]).toEqual([from, to]);
    // The spacers and the rows together are as tall as the whole run.
    if (view) expect(slice.before + (slice.to - slice.from) * 25 + slice.after).toBe(count * 25);
    else expect([slice.before, slice.after]).toEqual([0, 0]);
  });

  it("counts the header lines and the hidden runs' rows out of the list", () => {
    // A region of 10 shown members, one collapsed with 500, then the other nodes under their header.
    const runs = [
      { header: true, count: 10, shown: true },
      { header: true, count: 500, shown: false },
      { header: true, count: 5000, shown: true },
    ];
    const [first, collapsed, other] = listSlices(runs, at(0));
    expect(first).toMatchObject({ from: 0, to: 10 });
    expect(collapsed).toBeNull();
    // Lines 0 and 11 and 12 are headers: the other nodes start at line 13.
    expect(other).toMatchObject({ from: 0, to: 40 + pad - 13, before: 0 });
    expect(listSlices(runs, at(10_000))[2]).toMatchObject({ from: 400 - pad - 13, to: 440 + pad - 13 });
  });

  it("takes the scroll position in steps", () => {
    expect([0, 199, 200, 950, -5].map(steppedTop)).toEqual([0, 0, 200, 800, 0]);
  });
});
