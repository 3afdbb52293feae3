// The small Markdown subset of notes: headings, quotes, lists, code, breaks and
// paragraphs, with code, bold, italic, struck-through text and links inline.
// Plain text stays as written; nothing is read as HTML.

import type { MouseEvent, ReactNode } from "react";

export interface MarkdownOptions {
  /** Called with the target of a clicked link; the page itself never navigates. */
  onLink?: (url: string) => void;
}

// One test per block rule, used both to start a block and to end a paragraph, so
// that a line that passes a test is always consumed by the same rule.
const BLANK = /^\s*$/;
const BREAK = /^\s*([-*_])\1{2,}\s*$/;
const HEADING = /^(#{1,6})\s+([\s\S]*)$/;
const QUOTE = /^\s*>\s?([\s\S]*)$/;
const BULLET = /^\s*[-*+]\s+([\s\S]*)$/;
const NUMBERED = /^\s*\d+\.\s+([\s\S]*)$/;
const isFence = (line: string) => line.startsWith("```");

function startsBlock(line: string): boolean {
  return (
    isFence(line) ||
    BREAK.test(line) ||
    HEADING.test(line) ||
    QUOTE.test(line) ||
    BULLET.test(line) ||
    NUMBERED.test(line)
  );
}

/** The run of lines from `start` that match `re`, each reduced to its first group. */
function takeRun(lines: string[], start: number, re: RegExp): string[] {
  const out: string[] = [];
  for (let i = start; i < lines.length; i++) {
    const m = re.exec(lines[i]);
    if (!m) break;
    out.push(m[1]);
  }
  return out;
}

function blocks(text: string, prefix: string, options: MarkdownOptions): ReactNode[] {
  const lines = text.replace(/\r\n?/g, "\n").split("\n");
  const out: ReactNode[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    const key = `${prefix}${out.length}`;
    if (BLANK.test(line)) {
      i++;
      continue;
    }
    if (isFence(line)) {
      let end = i + 1;
      while (end < lines.length && !isFence(lines[end])) end++;
      out.push(
        <pre key={key} className="md-pre">
          <code>{lines.slice(i + 1, end).join("\n")}</code>
        </pre>,
      );
      i = end + 1;
      continue;
    }
    if (BREAK.test(line)) {
      out.push(<hr key={key} className="md-hr" />);
      i++;
      continue;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      const level = heading[1].length;
      const Tag = `h${level}` as "h1";
      out.push(
        <Tag key={key} className={`md-h md-h${level}`}>
          {renderMarkdownInline(heading[2], key + "-", options)}
        </Tag>,
      );
      i++;
      continue;
    }
    if (QUOTE.test(line)) {
      const quoted = takeRun(lines, i, QUOTE);
      out.push(
        <blockquote key={key} className="md-quote">
          {blocks(quoted.join("\n"), key + "-", options)}
        </blockquote>,
      );
      i += quoted.length;
      continue;
    }
    const list = BULLET.test(line) ? BULLET : NUMBERED.test(line) ? NUMBERED : null;
    if (list) {
      const items = takeRun(lines, i, list).map((item, n) => (
        <li key={n}>{renderMarkdownInline(item, `${key}-${n}-`, options)}</li>
      ));
      out.push(
        list === BULLET ? (
          <ul key={key} className="md-ul">
            {items}
          </ul>
        ) : (
          <ol key={key} className="md-ol">
            {items}
          </ol>
        ),
      );
      i += items.length;
      continue;
    }
    const para = [line];
    for (i++; i < lines.length && !BLANK.test(lines[i]) && !startsBlock(lines[i]); i++) para.push(lines[i]);
    out.push(
      <p key={key} className="md-p">
        {para.flatMap((l, n) => [n > 0 && <br key={`br${n}`} />, ...renderMarkdownInline(l, `${key}-${n}-`, options)])}
      </p>,
    );
  }
  return out;
}

export function renderMarkdownBlocks(text: string, options: MarkdownOptions = {}): ReactNode {
  return <div className="md">{blocks(text, "b", options)}</div>;
}

const CODE = /^`([^`]+)`/;
const BOLD = /^\*\*([^*]+?)\*\*|^__([^_]+?)__/;
const STRIKE = /^~~([^~]+)~~/;
const ITALIC = /^\*([^*\n]+?)\*|^_([^_\n]+?)_/;
const LINK = /^\[([^\]]+)\]\(([^)\s]+)\)/;
const SAFE_LINK = /^(https?|mailto):/i;

export function renderMarkdownInline(text: string, keyPrefix: string, options: MarkdownOptions = {}): ReactNode[] {
  const out: ReactNode[] = [];
  let plain = "";
  const flush = () => {
    if (plain !== "") out.push(plain);
    plain = "";
  };
  const key = () => `${keyPrefix}${out.length}`;
  let i = 0;
  while (i < text.length) {
    const rest = text.slice(i);
    let m: RegExpExecArray | null;
    if ((m = CODE.exec(rest))) {
      flush();
      out.push(
        <code key={key()} className="md-code">
          {m[1]}
        </code>,
      );
    } else if ((m = BOLD.exec(rest))) {
      flush();
      const k = key();
      out.push(<strong key={k}>{renderMarkdownInline(m[1] ?? m[2], k + "-", options)}</strong>);
    } else if ((m = STRIKE.exec(rest))) {
      flush();
      const k = key();
      out.push(<del key={k}>{renderMarkdownInline(m[1], k + "-", options)}</del>);
    } else if ((m = ITALIC.exec(rest))) {
      flush();
      const k = key();
      out.push(<em key={k}>{renderMarkdownInline(m[1] ?? m[2], k + "-", options)}</em>);
    } else if ((m = LINK.exec(rest))) {
      const [whole, label, target] = m;
      if (SAFE_LINK.test(target)) {
        flush();
        const onClick = (e: MouseEvent) => {
          e.preventDefault();
          e.stopPropagation();
          options.onLink?.(target);
        };
        out.push(
          <a key={key()} className="md-link" href={target} onClick={onClick}>
            {label}
          </a>,
        );
      } else {
        plain += whole;
      }
    } else {
      plain += text[i];
      i++;
      continue;
    }
    i += m[0].length;
  }
  flush();
  return out;
}
