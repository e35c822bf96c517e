// Markdown written by others (the agent's answers, later comments and annotations) shown as the page's
// own elements only: paragraphs, headings as one bold label, lists and task lists, quotes, code,
// tables, emphasis, strikethrough and links as buttons. Raw HTML shows as its text and an image as its
// words; nothing is ever inserted as HTML, since what the agent writes can be steered by what it read.
// It is read by markdown-it, the editors' reader, so a text shows here as an editor reads it.
import MarkdownIt, { type Token } from "markdown-it";
import taskLists from "markdown-it-task-lists";
import { Fragment, memo, type ReactNode } from "react";
import { textDirection } from "../lib/direction";
import { Tooltip } from "./tooltips";

// Raw HTML is read as text; markdown-it makes no link of an address it does not trust (javascript:,
// vbscript:, file:, data:), which then shows as written. Bare addresses become links.
const reader = new MarkdownIt("default", { html: false, linkify: true, breaks: false }).use(taskLists);

type Props = { text: string; onLink: (url: string) => void };

// The index of the token that closes the one opened at `open`, in the same list.
function closing(tokens: Token[], open: number): number {
  let depth = 0;
  for (let i = open; i < tokens.length; i++) {
    depth += tokens[i].nesting;
    if (depth === 0) return i;
  }
  return tokens.length - 1;
}

// The one input the task-list reading inserts at an item's start; markdown-it reads no other HTML here.
function isTaskBox(token: Token): boolean {
  return token.type === "html_inline" && token.content.startsWith('<input class="task-list-item-checkbox"');
}

function inline(tokens: Token[] | null, onLink: Props["onLink"], from = 0, to = tokens?.length ?? 0): ReactNode[] {
  const out: ReactNode[] = [];
  if (!tokens) return out;
  for (let i = from; i < to; i++) {
    const token = tokens[i];
    const end = token.nesting === 1 ? closing(tokens, i) : i;
    const inner = () => inline(tokens, onLink, i + 1, end);
    out.push(<Fragment key={i}>{inlineToken(token, inner, onLink)}</Fragment>);
    i = end;
  }
  return out;
}

function inlineToken(token: Token, inner: () => ReactNode[], onLink: Props["onLink"]): ReactNode {
  switch (token.type) {
    case "text":
    case "text_special":
      return token.content;
    case "strong_open":
      return <strong className="font-semibold">{inner()}</strong>;
    case "em_open":
      return <em>{inner()}</em>;
    case "s_open":
      return <del>{inner()}</del>;
    case "code_inline":
      return <code className="rounded bg-hairline-soft px-1 font-mono text-[0.9em]">{token.content}</code>;
    case "softbreak":
      return "\n";
    case "hardbreak":
      return <br />;
    case "link_open": {
      const href = token.attrGet("href") ?? "";
      return (
        <Tooltip label={href}>
          <button type="button" data-link className="text-link underline-offset-2 hover:underline" onClick={() => onLink(href)}>
            {inner()}
          </button>
        </Tooltip>
      );
    }
    case "image":
      return token.content;
    case "html_inline":
      return isTaskBox(token) ? (
        <input type="checkbox" disabled checked={token.content.includes("checked")} className="me-1.5 align-middle" />
      ) : (
        token.content
      );
    default:
      // Anything unforeseen: its text as written.
      return token.content || null;
  }
}

// The first words of a run of blocks, which decide its direction.
function firstText(tokens: Token[], from: number, to: number): string {
  for (let i = from; i < to; i++) if (tokens[i].type === "inline" && tokens[i].content.trim().length > 0) return tokens[i].content;
  return "";
}

function blocks(tokens: Token[], onLink: Props["onLink"], from = 0, to = tokens.length): ReactNode[] {
  const out: ReactNode[] = [];
  for (let i = from; i < to; i++) {
    const end = tokens[i].nesting === 1 ? closing(tokens, i) : i;
    out.push(block(tokens, i, end, onLink));
    i = end;
  }
  return out;
}

function block(tokens: Token[], at: number, end: number, onLink: Props["onLink"]): ReactNode {
  const token = tokens[at];
  const content = at + 1 < end ? tokens[at + 1] : null;
  switch (token.type) {
    case "paragraph_open": {
      const children = inline(content?.children ?? null, onLink);
      // A tight list's paragraphs are hidden: their words stand in the item itself.
      if (token.hidden) return <Fragment key={at}>{children}</Fragment>;
      return (
        <p key={at} dir={textDirection(content?.content ?? "")} className="my-1.5 whitespace-pre-wrap">
          {children}
        </p>
      );
    }
    case "heading_open":
      return (
        <p key={at} role="heading" aria-level={Number(token.tag.slice(1))} className="mt-3 mb-1 font-semibold">
          {inline(content?.children ?? null, onLink)}
        </p>
      );
    case "fence":
    case "code_block":
      return (
        <pre key={at} className="my-2 overflow-x-auto rounded-md bg-hairline-soft p-2 font-mono text-body-sm">
          <code>{token.content.replace(/\n$/, "")}</code>
        </pre>
      );
    case "blockquote_open":
      return (
        <blockquote key={at} className="my-2 border-s-2 border-hairline ps-3 text-mute">
          {blocks(tokens, onLink, at + 1, end)}
        </blockquote>
      );
    case "hr":
      return <hr key={at} className="my-3 border-hairline" />;
    case "bullet_list_open":
    case "ordered_list_open": {
      const items: ReactNode[] = [];
      for (let i = at + 1; i < end; i++) {
        const close = closing(tokens, i);
        const task = String(tokens[i].attrGet("class") ?? "").startsWith("task-list-item");
        items.push(
          <li key={i} className={task ? "list-none" : undefined}>
            {blocks(tokens, onLink, i + 1, close)}
          </li>,
        );
        i = close;
      }
      const dir = textDirection(firstText(tokens, at + 1, end));
      if (token.type === "bullet_list_open")
        return (
          <ul key={at} dir={dir} className="my-1.5 list-disc ps-5">
            {items}
          </ul>
        );
      const start = Number(token.attrGet("start") ?? 1);
      return (
        <ol key={at} dir={dir} start={Number.isFinite(start) ? start : undefined} className="my-1.5 list-decimal ps-5">
          {items}
        </ol>
      );
    }
    case "table_open":
      return (
        <div key={at} className="my-2 overflow-x-auto">
          <table className="border-collapse text-body-sm">{tableParts(tokens, at + 1, end, onLink)}</table>
        </div>
      );
    default:
      return token.content ? (
        <p key={at} className="my-1.5 whitespace-pre-wrap">
          {token.content}
        </p>
      ) : null;
  }
}

// A table's head, body, rows and cells, as nested as markdown-it reads them.
function tableParts(tokens: Token[], from: number, to: number, onLink: Props["onLink"]): ReactNode[] {
  const out: ReactNode[] = [];
  for (let i = from; i < to; i++) {
    const token = tokens[i];
    const end = closing(tokens, i);
    switch (token.type) {
      case "thead_open":
        out.push(<thead key={i}>{tableParts(tokens, i + 1, end, onLink)}</thead>);
        break;
      case "tbody_open":
        out.push(<tbody key={i}>{tableParts(tokens, i + 1, end, onLink)}</tbody>);
        break;
      case "tr_open":
        out.push(<tr key={i}>{tableParts(tokens, i + 1, end, onLink)}</tr>);
        break;
      case "th_open":
        out.push(
          <th key={i} className="border border-hairline px-2 py-1 text-start font-semibold">
            {inline(tokens[i + 1]?.children ?? null, onLink)}
          </th>,
        );
        break;
      case "td_open":
        out.push(
          <td key={i} className="border border-hairline px-2 py-1">
            {inline(tokens[i + 1]?.children ?? null, onLink)}
          </td>,
        );
        break;
    }
    i = end;
  }
  return out;
}

export const Markdown = memo(function Markdown({ text, onLink }: Props) {
  return (
    <div data-markdown className="min-w-0 break-words">
      {blocks(reader.parse(text, {}), onLink)}
    </div>
  );
});
