// The blocks the "/" menu offers, and which of them a typed query keeps.
import type { ChainedCommands } from "@tiptap/core";

export type SlashGroup = "Text" | "Lists" | "Blocks" | "Media";

export type SlashEntry = {
  title: string;
  group: SlashGroup;
  shortcut: string;
  keywords: string[];
  /** A block change, or the media picker opened for images and videos or for files. */
  effect: { block: (chain: ChainedCommands) => ChainedCommands } | { pick: "media" | "files" };
};

const block = (apply: (chain: ChainedCommands) => ChainedCommands) => ({ block: apply });

const ENTRIES: SlashEntry[] = [
  { title: "Text", group: "Text", shortcut: "", keywords: ["paragraph", "plain"], effect: block((c) => c.setParagraph()) },
  { title: "Heading 1", group: "Text", shortcut: "#", keywords: ["h1", "title"], effect: block((c) => c.setHeading({ level: 1 })) },
  { title: "Heading 2", group: "Text", shortcut: "##", keywords: ["h2", "subtitle"], effect: block((c) => c.setHeading({ level: 2 })) },
  { title: "Heading 3", group: "Text", shortcut: "###", keywords: ["h3"], effect: block((c) => c.setHeading({ level: 3 })) },
  { title: "Bulleted list", group: "Lists", shortcut: "-", keywords: ["ul", "unordered", "bullets"], effect: block((c) => c.toggleBulletList()) },
  { title: "Numbered list", group: "Lists", shortcut: "1.", keywords: ["ol", "ordered", "numbers"], effect: block((c) => c.toggleOrderedList()) },
  { title: "To-do list", group: "Lists", shortcut: "[]", keywords: ["todo", "task", "checkbox", "checklist"], effect: block((c) => c.toggleTaskList()) },
  { title: "Quote", group: "Blocks", shortcut: ">", keywords: ["blockquote", "citation"], effect: block((c) => c.setBlockquote()) },
  { title: "Code", group: "Blocks", shortcut: "```", keywords: ["codeblock", "snippet", "pre"], effect: block((c) => c.setCodeBlock()) },
  { title: "Divider", group: "Blocks", shortcut: "---", keywords: ["hr", "rule", "separator", "line"], effect: block((c) => c.setHorizontalRule()) },
  { title: "Image or video", group: "Media", shortcut: "", keywords: ["picture", "photo", "media", "library", "movie", "clip"], effect: { pick: "media" } },
  { title: "File", group: "Media", shortcut: "", keywords: ["attachment", "library", "pdf", "document"], effect: { pick: "files" } },
];

/** The entries in their groups' order; the media ones only for an editor with a library. */
export function slashEntries(library: boolean): SlashEntry[] {
  return library ? ENTRIES : ENTRIES.filter((entry) => entry.group !== "Media");
}

/** An entry matches when a word of its title or one of its keywords starts with the query. */
export function matchingEntries(entries: SlashEntry[], query: string): SlashEntry[] {
  const q = query.toLowerCase();
  if (q.length === 0) return entries;
  return entries.filter((entry) => entry.title.toLowerCase().split(/[\s-]+/).some((word) => word.startsWith(q)) || entry.keywords.some((word) => word.startsWith(q)));
}
