import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useFrameLagged } from "./useFrameLagged";

const frame = () => act(() => new Promise<void>((done) => requestAnimationFrame(() => done())));
// A change is big when the list is new; a change of the mark alone is small.
const big = (had: { list: number[] }, next: { list: number[] }) => had.list !== next.list;

describe("a value lagged a frame after a big change", () => {
  it("passes a small change at once, holds a big one until frames passed, then gives the newest", async () => {
    const first = { list: [1], mark: 0 };
    const { result, rerender } = renderHook(({ v }) => useFrameLagged(v, big), { initialProps: { v: first } });
    const marked = { ...first, mark: 1 };
    rerender({ v: marked });
    expect(result.current).toBe(marked);

    const moved = { list: [2], mark: 1 };
    rerender({ v: moved });
    expect(result.current).toBe(marked);
    // A change while it waits does not start the wait over: the newest comes when the wait ends.
    const again = { list: [3], mark: 1 };
    rerender({ v: again });
    expect(result.current).toBe(marked);
    await frame();
    await frame();
    await frame();
    expect(result.current).toBe(again);
  });
});
