import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useTimer } from "./useTimer";

describe("a timer that acts at once", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each<[string, number[], number[]]>([
    // name, times of the calls (ms), times the action runs
    ["a lone call acts at once", [0], [0]],
    ["a burst acts at once and once more at the end of the time", [0, 10, 50, 90], [0, 100]],
    ["calls in that second time act at the end of it", [0, 50, 150], [0, 100, 200]],
    ["a call after a quiet time acts at once again", [0, 250], [0, 250]],
  ])("%s", (_, calls, acts) => {
    const ran: number[] = [];
    const start = Date.now();
    const { result, unmount } = renderHook(() => useTimer(100, "at once", () => ran.push(Date.now() - start)));
    let now = 0;
    for (const at of calls) {
      vi.advanceTimersByTime(at - now);
      now = at;
      result.current();
    }
    vi.advanceTimersByTime(1000);
    expect(ran).toEqual(acts);
    unmount();
  });
});
