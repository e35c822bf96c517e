// Markdown written by others (the agent's answers, later comments and annotations) shown as the page's
// own elements only: paragraphs, headings as one bold label, lists and task lists, quotes, code,
// tables, emphasis, strikethrough and links as buttons. Raw HTML shows as its text and an image as its
// words; nothing is ever inserted as HTML, since what the agent writes can be steered by what it read.
import { Lexer, type Token, type Tokens } from "marked";
import { Fragment, memo, type ReactNode } from "react";
import { textDirection } from "../lib/direction";
import { Tooltip } from "./basics";

const ENTITIES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00a0" };

// Character references in Markdown text stand for their characters; anything else stays as written.
function decoded(text: string): string {
  return text.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (whole, name: string) => {
    if (name[0] === "#") {
      const code = name[1] === "x" || name[1] === "X" ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
    }
    return ENTITIES[name.toLowerCase()] ?? whole;
  });
}

type Props = { text: string; onLink: (url: string) => void };

function inline(tokens: Token[] | undefined, onLink: Props["onLink"]): ReactNode {
  if (!tokens) return null;
  return tokens.map((token, i) => <Fragment key={i}>{inlineToken(token, onLink)}</Fragment>);
}

function inlineToken(token: Token, onLink: Props["onLink"]): ReactNode {
  switch (token.type) {
    case "text": {
      const t = token as Tokens.Text;
      return t.tokens && t.tokens.length > 0 ? inline(t.tokens, onLink) : decoded(t.text);
    }
    case "escape":
      return (token as Tokens.Escape).text;
    case "strong":
      return <strong className="font-semibold">{inline((token as Tokens.Strong).tokens, onLink)}</strong>;
    case "em":
      return <em>{inline((token as Tokens.Em).tokens, onLink)}</em>;
    case "del":
      return <del>{inline((token as Tokens.Del).tokens, onLink)}</del>;
    case "codespan":
      return <code className="rounded bg-hairline-soft px-1 font-mono text-[0.9em]">{(token as Tokens.Codespan).text}</code>;
    case "br":
      return <br />;
    case "link": {
      const link = token as Tokens.Link;
      return (
        <Tooltip label={link.href}>
          <button type="button" data-link className="text-link underline-offset-2 hover:underline" onClick={() => onLink(link.href)}>
            {inline(link.tokens, onLink)}
          </button>
        </Tooltip>
      );
    }
    case "image":
      return (token as Tokens.Image).text;
    case "checkbox":
      return <input type="checkbox" disabled checked={(token as Tokens.Checkbox).checked} className="me-1.5 align-middle" />;
    default:
      // Raw HTML and anything unforeseen: the text as written.
      return "raw" in token ? token.raw : null;
  }
}

function firstText(tokens: Token[] | undefined): string {
  for (const token of tokens ?? []) {
    if ("text" in token && typeof token.text === "string" && token.text.trim().length > 0) return token.text;
    if ("tokens" in token && Array.isArray(token.tokens)) {
      const inner = firstText(token.tokens as Token[]);
      if (inner) return inner;
    }
  }
  return "";
}

function block(token: Token, i: number, onLink: Props["onLink"]): ReactNode {
  switch (token.type) {
    case "space":
    case "def":
      return null;
    case "paragraph": {
      const p = token as Tokens.Paragraph;
      return (
        <p key={i} dir={textDirection(p.text)} className="my-1.5 whitespace-pre-wrap">
          {inline(p.tokens, onLink)}
        </p>
      );
    }
    case "heading":
      return (
        <p key={i} role="heading" aria-level={(token as Tokens.Heading).depth} className="mt-3 mb-1 font-semibold">
          {inline((token as Tokens.Heading).tokens, onLink)}
        </p>
      );
    case "code":
      return (
        <pre key={i} className="my-2 overflow-x-auto rounded-md bg-hairline-soft p-2 font-mono text-body-sm">
          <code>{(token as Tokens.Code).text}</code>
        </pre>
      );
    case "blockquote":
      return (
        <blockquote key={i} className="my-2 border-s-2 border-hairline ps-3 text-mute">
          {(token as Tokens.Blockquote).tokens.map((t, j) => block(t, j, onLink))}
        </blockquote>
      );
    case "hr":
      return <hr key={i} className="my-3 border-hairline" />;
    case "list": {
      const list = token as Tokens.List;
      const items = list.items.map((item, j) => (
        <li key={j} className={item.task ? "list-none" : undefined}>
          {item.tokens.map((t, k) => (t.type === "text" || t.type === "checkbox" ? <Fragment key={k}>{inlineToken(t, onLink)}</Fragment> : block(t, k, onLink)))}
        </li>
      ));
      const dir = textDirection(firstText(list.items.flatMap((item) => item.tokens)));
      return list.ordered ? (
        <ol key={i} dir={dir} start={typeof list.start === "number" ? list.start : undefined} className="my-1.5 list-decimal ps-5">
          {items}
        </ol>
      ) : (
        <ul key={i} dir={dir} className="my-1.5 list-disc ps-5">
          {items}
        </ul>
      );
    }
    case "table": {
      const table = token as Tokens.Table;
      return (
        <div key={i} className="my-2 overflow-x-auto">
          <table className="border-collapse text-body-sm">
            <thead>
              <tr>
                {table.header.map((cell, j) => (
                  <th key={j} className="border border-hairline px-2 py-1 text-start font-semibold">
                    {inline(cell.tokens, onLink)}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {table.rows.map((row, j) => (
                <tr key={j}>
                  {row.map((cell, k) => (
                    <td key={k} className="border border-hairline px-2 py-1">
                      {inline(cell.tokens, onLink)}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      );
    }
    case "html":
      return (
        <p key={i} className="my-1.5 whitespace-pre-wrap">
          {(token as Tokens.HTML).raw}
        </p>
      );
    case "text": {
      const t = token as Tokens.Text;
      return (
        <p key={i} dir={textDirection(t.text)} className="my-1.5 whitespace-pre-wrap">
          {t.tokens ? inline(t.tokens, onLink) : decoded(t.text)}
        </p>
      );
    }
    default:
      return "raw" in token ? (
        <p key={i} className="my-1.5 whitespace-pre-wrap">
          {token.raw}
        </p>
      ) : null;
  }
}

export const Markdown = memo(function Markdown({ text, onLink }: Props) {
  const tokens = Lexer.lex(text, { gfm: true });
  return <div data-markdown className="min-w-0 break-words">{tokens.map((t, i) => block(t, i, onLink))}</div>;
});
