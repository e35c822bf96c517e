// An idea's title, summary and short title, and the text a draft starts from, all from its Markdown body.
import type { DraftSeed } from "../../domains/publications/seed";

const IMAGE = /!\[[^\]]*\]\([^)\s]*\)/g;
const IMAGE_LINE = /^\s*(!\[[^\]]*\]\([^)\s]*\)\s*)+$/;
const ASSET_IMAGE = /!\[[^\]]*\]\(asset:([^)\s]+)\)/g;
const HEADING = /^#{1,6}(\s+|$)/;
const LIST = /^(?:[-*+]|\d+\.)(?:\s+\[[ xX]\])?(?:\s+|$)/;
const QUOTE = /^>\s?/;
const EMPHASIS = /\*\*|__|~~|`|\*|_/g;
const NBSP = /\u00a0/g;

const SHORT = 60;
// Links and bare addresses keep their characters: an underscore in an address is not emphasis.
const LINK_OR_ADDRESS = /\[([^\]]*)\]\(([^)\s]*)\)|https?:\/\/\S+/g;

/** The text with emphasis taken out, links written by `link` and bare addresses kept whole. */
function unmarked(text: string, link: (label: string, url: string) => string): string {
  let out = "";
  let from = 0;
  for (const found of text.matchAll(LINK_OR_ADDRESS)) {
    const at = found.index ?? 0;
    out += text.slice(from, at).replace(EMPHASIS, "");
    out += found[2] !== undefined ? link(found[1].replace(EMPHASIS, ""), found[2]) : found[0];
    from = at + found[0].length;
  }
  return out + text.slice(from).replace(EMPHASIS, "");
}

/** A line as a card shows it: no marks of blocks, links or emphasis. */
function plainLine(line: string): string {
  let text = line.replace(NBSP, " ").trim();
  text = text.replace(HEADING, "");
  text = text.replace(LIST, "");
  text = text.replace(QUOTE, "");
  return unmarked(text.replace(IMAGE, ""), (label) => label).trim();
}

/** The first line of the body as the title, the other non-empty lines as the rest. */
export function titleAndRest(body: string): { title: string; rest: string } {
  const lines = body.split(/\r\n?|\n/).map(plainLine).filter((line) => line.length > 0);
  return { title: lines[0] ?? "", rest: lines.slice(1).join("\n") };
}

/** A title of at most 60 characters, cut at a blank, for a breadcrumb, a quote or a reference. */
export function shortTitle(body: string): string {
  const stripped = body.replace(ASSET_IMAGE, "");
  for (const raw of stripped.split(/\r\n?|\n/)) {
    const line = raw.replace(NBSP, " ").trim().replace(HEADING, "").replace(LIST, "").replace(QUOTE, "").replace(/\*\*/g, "").trim();
    if (line.length === 0) continue;
    if (line.length <= SHORT) return line;
    const cut = line.slice(0, SHORT);
    const blank = cut.lastIndexOf(" ");
    return `${(blank > 0 ? cut.slice(0, blank) : cut).trimEnd()}…`;
  }
  return "Untitled idea";
}

/** A line of a post: plain text, lists as bullets, links written out. */
function postLine(line: string): string {
  let text = line.replace(NBSP, " ").replace(/\s+$/, "");
  const indent = /^\s*/.exec(text)?.[0] ?? "";
  let body = text.slice(indent.length);
  // The library files travel as the draft's files, not as text.
  body = body.replace(HEADING, "").replace(QUOTE, "").replace(/!\[[^\]]*\]\([^)\s]*\)\s*/g, "");
  const list = LIST.exec(body);
  if (list) body = `• ${body.slice(list[0].length)}`;
  body = unmarked(body, (label, url) => {
    const shown = label.trim();
    if (shown.length === 0 || shown === url) return url;
    return `${shown} (${url})`;
  });
  text = indent + body;
  return text.replace(/\s+$/, "");
}

/** What "Draft a post" starts the draft from: the body as plain text and the idea's links. */
export function draftSeed(idea: { id: string; body: string; refIds: readonly string[]; tags: readonly { id: string }[] }): DraftSeed {
  const lines = idea.body.split(/\r\n?|\n/).filter((line) => !IMAGE_LINE.test(line));
  const content = lines
    .map(postLine)
    .join("\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
  const assetIds = [...new Set([...idea.body.matchAll(ASSET_IMAGE)].map((found) => found[1]))];
  return { content, ideaId: idea.id, refIds: [...idea.refIds], tagIds: idea.tags.map((tag) => tag.id), assetIds };
}
