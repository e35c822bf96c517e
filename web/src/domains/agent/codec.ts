// The text a chat message travels as: plain text with references `@[title](kind:id)` and quotes as
// lines of their own. The chat and the composer both read and write it through these functions.
import type { AttachmentKind, AttachmentRef } from "../../ipc/generated";

export const REFERENCE_KINDS: readonly AttachmentKind[] = ["idea", "publication", "lead", "asset", "channel", "member", "setting", "strategy"];

export type Reference = { kind: string; id: string; title: string };
export type Segment = { type: "text"; text: string } | ({ type: "reference" } & Reference);
export type QuoteSource = { title: string; kind?: string | null; id?: string | null };
export type QuoteText = QuoteSource & { text: string };

// A title escapes only `\` and `]`; a kind is lower-case letters and hyphens; an id holds no white
// space and no `)`.
const REFERENCE = /@\[((?:\\[\s\S]|[^\\\]])*)\]\(([a-z-]+):([^\s)]+)\)/g;

function escapeTitle(title: string): string {
  return title.replace(/\s+/g, " ").replace(/[\\\]]/g, (c) => `\\${c}`);
}

function unescapeTitle(title: string): string {
  return title.replace(/\\([\s\S])/g, "$1");
}

export function formatReference({ kind, id, title }: Reference): string {
  return `@[${escapeTitle(title)}](${kind}:${id})`;
}

/** A line's text and references, in order; adjacent text is one segment. */
export function segmentsOf(text: string): Segment[] {
  const out: Segment[] = [];
  let at = 0;
  for (const match of text.matchAll(REFERENCE)) {
    const start = match.index ?? 0;
    if (start > at) out.push({ type: "text", text: text.slice(at, start) });
    out.push({ type: "reference", title: unescapeTitle(match[1]), kind: match[2], id: match[3] });
    at = start + match[0].length;
  }
  if (at < text.length) out.push({ type: "text", text: text.slice(at) });
  return out;
}

export function formatSegments(segments: Segment[]): string {
  return segments.map((s) => (s.type === "text" ? s.text : formatReference(s))).join("");
}

/** A quote's lines: each line after "> " (an empty one as ">"), then where it was quoted from. */
export function formatQuote({ text, title, kind, id }: QuoteText): string {
  const lines = text.split(/\r?\n/).map((line) => (line.length === 0 ? ">" : `> ${line}`));
  const source = kind && id ? formatReference({ kind, id, title }) : title;
  lines.push(`> — quoted from ${source}`);
  return lines.join("\n");
}

export type Block = { type: "quote" | "paragraph"; lines: string[] };

/** Consecutive lines starting with ">" form a quote (without the mark and one space); the rest paragraphs. */
export function blocksOf(text: string): Block[] {
  const blocks: Block[] = [];
  for (const line of text.split("\n")) {
    const quoted = line.startsWith(">");
    const type = quoted ? "quote" : "paragraph";
    const content = quoted ? line.slice(line.startsWith("> ") ? 2 : 1) : line;
    const last = blocks[blocks.length - 1];
    if (last && last.type === type) last.lines.push(content);
    else blocks.push({ type, lines: [content] });
  }
  return blocks;
}

/** The things a text references, of the eight kinds that travel as attachments: each once, in order. */
export function attachmentsOf(text: string): AttachmentRef[] {
  const seen = new Set<string>();
  const out: AttachmentRef[] = [];
  for (const segment of segmentsOf(text)) {
    if (segment.type !== "reference" || !(REFERENCE_KINDS as readonly string[]).includes(segment.kind)) continue;
    const key = `${segment.kind}:${segment.id}`;
    if (seen.has(key)) continue;
    seen.add(key);
    out.push({ kind: segment.kind as AttachmentKind, id: segment.id });
  }
  return out;
}

/** Whether a text holds a reference of any kind. */
export function holdsReference(text: string): boolean {
  return segmentsOf(text).some((s) => s.type === "reference");
}
