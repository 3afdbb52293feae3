import { describe, expect, it } from "vitest";
import { pointerMoved, STILL, viewMoved, type MotionRun } from "./motionRule";

type Step = ["pan" | "zoom" | "drag", boolean] | ["free"] | ["still"];

function play(steps: Step[]): boolean[] {
  let run: MotionRun = STILL;
  return steps.map((s) => {
    if (s[0] === "free") run = pointerMoved(run, 0);
    else if (s[0] === "still") run = STILL;
    else run = viewMoved(run, s[0] === "zoom", s[0] === "drag", s[1]);
    return run.layer;
  });
}

describe("when the view moves over the layer", () => {
  it.each<[string, Step[], boolean[]]>([
    [
      "a pan with the layer painted",
      [
        ["pan", true],
        ["pan", false],
      ],
      [true, true],
    ],
    [
      "a pan whose layer is painted only later in the run",
      [
        ["pan", false],
        ["pan", true],
      ],
      [false, true],
    ],
    [
      "wheel turns never",
      [
        ["zoom", true],
        ["zoom", true],
      ],
      [false, false],
    ],
    [
      "a pan after a wheel turn in the same run stays on the page",
      [
        ["zoom", true],
        ["pan", true],
      ],
      [false, false],
    ],
    [
      "a wheel turn during a pan brings the page back",
      [
        ["pan", true],
        ["zoom", true],
        ["pan", true],
      ],
      [true, false, false],
    ],
    ["a new run after the view was still", [["zoom", true], ["still"], ["pan", true]], [false, false, true]],
    [
      "a drag of a card or a connection that pans the view",
      [
        ["drag", true],
        ["pan", true],
      ],
      [false, false],
    ],
    [
      "the pointer moving with no button ends the run: the next pan is a run of its own",
      [["pan", true], ["free"], ["pan", true]],
      [true, false, true],
    ],
  ])("%s", (_, steps, want) => {
    expect(play(steps)).toEqual(want);
  });

  it("a pointer moving with a button held (the pan itself) changes nothing", () => {
    const run = viewMoved(STILL, false, false, true);
    expect(pointerMoved(run, 4)).toBe(run);
  });
});
