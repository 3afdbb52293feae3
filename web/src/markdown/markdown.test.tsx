import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render } from "@testing-library/react";
import { renderMarkdownBlocks } from "./markdown";

const html = (text: string) => {
  const { container } = render(<>{renderMarkdownBlocks(text)}</>);
  const out = container.innerHTML;
  cleanup();
  return out;
};
const inner = (text: string) => html(text).replace(/^<div class="md">|<\/div>$/g, "");

describe("Markdown notes", () => {
  afterEach(cleanup);

  it.each([
    ["a_b_c", '<p class="md-p">a<em>b</em>c</p>'],
    ["**a*b**", '<p class="md-p">*<em>a</em>b**</p>'],
    [
      "**bold** and __also__, ~~gone~~ `*code*`",
      '<p class="md-p"><strong>bold</strong> and <strong>also</strong>, <del>gone</del> <code class="md-code">*code*</code></p>',
    ],
    ["**a _b_ c**", '<p class="md-p"><strong>a <em>b</em> c</strong></p>'],
    ["[x](ftp://h/f)", '<p class="md-p">[x](ftp://h/f)</p>'],
    ["```js\nlet a = 1;\n\n**b**", '<pre class="md-pre"><code>let a = 1;\n\n**b**</code></pre>'],
    ["```\nx\n```\nafter", '<pre class="md-pre"><code>x</code></pre><p class="md-p">after</p>'],
    ["1. one\n5. two", '<ol class="md-ol"><li>one</li><li>two</li></ol>'],
    ["- - -", '<ul class="md-ul"><li>- -</li></ul>'],
    [
      "---\n***\n___\n + + +",
      '<hr class="md-hr"><hr class="md-hr"><hr class="md-hr"><ul class="md-ul"><li>+ +</li></ul>',
    ],
    ["###### six\n####### seven", '<h6 class="md-h md-h6">six</h6><p class="md-p">####### seven</p>'],
    ["# a\u2028b\nnext", '<h1 class="md-h md-h1">a\u2028b</h1><p class="md-p">next</p>'],
    ["one\r\ntwo\rthree\n\nfour", '<p class="md-p">one<br>two<br>three</p><p class="md-p">four</p>'],
    ["para\n# head", '<p class="md-p">para</p><h1 class="md-h md-h1">head</h1>'],
    [
      "> # q\n>  two\n> - i\nout",
      '<blockquote class="md-quote"><h1 class="md-h md-h1">q</h1><p class="md-p"> two</p><ul class="md-ul"><li>i</li></ul></blockquote><p class="md-p">out</p>',
    ],
    ["<b>raw</b>", '<p class="md-p">&lt;b&gt;raw&lt;/b&gt;</p>'],
  ])("%j", (text, expected) => {
    expect(inner(text)).toBe(expected);
  });

  it("ends for every line separator a heading may hold", () => {
    for (const sep of ["\u2028", "\u2029", "\v", "\f"]) {
      expect(inner(`#${sep}x\n##${sep}\n>${sep}\n-${sep}`)).toContain("md-h1");
    }
    expect(inner("#\u0085x")).toBe('<p class="md-p">#\u0085x</p>');
  });

  it("hands a safe link to onLink without navigating or reaching the elements around it", () => {
    const onLink = vi.fn();
    const outer = vi.fn();
    const { container } = render(
      <div onClick={outer}>
        {renderMarkdownBlocks("see [the site](HTTPS://x.org/a) or [mail](mailto:a@b.c)", { onLink })}
      </div>,
    );
    const links = container.querySelectorAll("a.md-link");
    expect([...links].map((a) => a.textContent)).toEqual(["the site", "mail"]);
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    links[0].dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    fireEvent.click(links[1]);
    expect(onLink.mock.calls).toEqual([["HTTPS://x.org/a"], ["mailto:a@b.c"]]);
    expect(outer).not.toHaveBeenCalled();
  });
});
