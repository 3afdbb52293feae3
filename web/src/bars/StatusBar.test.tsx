import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { StatusBar, type StatusBarProps } from "./StatusBar";

afterEach(cleanup);

const base: StatusBarProps = { nodeCount: 5, edgeCount: 4, regionCount: 3, savePath: null, undoCount: 0 };

function text(props: Partial<StatusBarProps>) {
  render(<StatusBar {...base} {...props} />);
  const bar = document.querySelector(".status-bar")!;
  return { bar, text: bar.textContent, file: bar.querySelector(".status-bar__file")! };
}

describe("StatusBar", () => {
  it.each([
    [{}, "Unsaved5 nodes·4 edges·3 regions"],
    [{ undoCount: 3 }, "Unsaved5 nodes·4 edges·3 regions↩ 3 unsaved"],
    [{ zoom: 0.456 }, "Unsaved5 nodes·4 edges·3 regions46%"],
    [{ zoom: 1, undoCount: 1 }, "Unsaved5 nodes·4 edges·3 regions↩ 1 unsaved100%"],
  ])("%j shows %j", (props, expected) => {
    expect(text(props).text).toBe(expected);
  });

  it.each([
    ["C:\\maps\\sub/plan.tessarin", "plan.tessarin"],
    ["/home/a/b\\c.tessarin", "c.tessarin"],
    ["plain.tessarin", "plain.tessarin"],
  ])("names %j by its last segment %j, with the full path as tooltip", (savePath, name) => {
    const { file } = text({ savePath });
    expect(file.textContent).toBe(name);
    expect(file.getAttribute("title")).toBe(savePath);
  });
});
