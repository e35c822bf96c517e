// The library's rules as pure functions: when-saved groups (refs share them), preview kinds, the
// preview's detail line, the text preview's cut, and why an asset cannot be deleted.
import type { Asset } from "../../ipc/generated";
import { fileSize } from "../../lib/format";

export type DateGroup = "Today" | "Yesterday" | "Last 7 days" | "Last 30 days" | "Older";
export const DATE_GROUPS: readonly DateGroup[] = ["Today", "Yesterday", "Last 7 days", "Last 30 days", "Older"];

function midnightDaysAgo(now: Date, days: number): number {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() - days).getTime();
}

/** The group of a moment by the local calendar: "Last 7 days" starts at midnight six days ago. */
export function dateGroup(at: number, now: Date = new Date()): DateGroup {
  if (at >= midnightDaysAgo(now, 0)) return "Today";
  if (at >= midnightDaysAgo(now, 1)) return "Yesterday";
  if (at >= midnightDaysAgo(now, 6)) return "Last 7 days";
  if (at >= midnightDaysAgo(now, 29)) return "Last 30 days";
  return "Older";
}

/** Items in the groups' order, each group holding its items in the order given; empty groups left out. */
export function groupByDate<I>(items: readonly I[], at: (item: I) => number, now: Date = new Date()): { group: DateGroup; items: I[] }[] {
  const byGroup = new Map<DateGroup, I[]>();
  for (const item of items) {
    const group = dateGroup(at(item), now);
    const list = byGroup.get(group);
    if (list) list.push(item);
    else byGroup.set(group, [item]);
  }
  return DATE_GROUPS.filter((group) => byGroup.has(group)).map((group) => ({ group, items: byGroup.get(group)! }));
}

export type PreviewKind = "image" | "video" | "audio" | "text" | "none";

const TEXT_EXTENSIONS = new Set([
  "log", "txt", "md", "markdown", "csv", "tsv", "json", "jsonl", "ndjson", "yaml", "yml", "toml", "ini", "conf", "env", "xml",
  "html", "htm", "css", "js", "mjs", "ts", "tsx", "jsx", "py", "rb", "go", "rs", "java", "sh", "sql", "ics", "srt", "vtt",
]);

/** The extension after the last dot, or null when the name has none. */
export function extensionOf(name: string): string | null {
  const dot = name.lastIndexOf(".");
  return dot > 0 && dot < name.length - 1 ? name.slice(dot + 1) : null;
}

export function previewKind(mime: string, name: string): PreviewKind {
  const type = mime.toLowerCase().split(";")[0].trim();
  if (type.startsWith("image/")) return "image";
  if (type.startsWith("video/")) return "video";
  if (type.startsWith("audio/")) return "audio";
  // A served file may not run script with the page's rights, so a PDF could only be framed with
  // every permission withheld; WebKitGTK's viewer then draws an empty page, so PDFs are downloaded.
  if (type === "application/pdf") return "none";
  if (
    type.startsWith("text/") || type === "application/json" || type.endsWith("+json") || type === "application/xml" || type.endsWith("+xml")
  ) return "text";
  const extension = extensionOf(name);
  return extension !== null && TEXT_EXTENSIONS.has(extension.toLowerCase()) ? "text" : "none";
}

/** The size and the upper-cased extension, or the size alone. */
export function detailLine(bytes: number, name: string): string {
  const extension = extensionOf(name);
  return extension === null ? fileSize(bytes) : `${fileSize(bytes)} · ${extension.toUpperCase()}`;
}

export const TEXT_LIMIT = 200_000;

/** The line under a cut text preview. */
export function moreCharacters(rest: number): string {
  return `… (${rest.toLocaleString("en-US")} more characters: download it to read it all)`;
}

export const DELETE_REASONS: Record<NonNullable<Asset["inUse"]>, string> = {
  shipped: "It went out in a published post, so it stays in the library.",
  post: "It is in a post on Zezarir: take it out of the post first.",
  ref: "It is a ref's file: delete the ref instead.",
};

export type AssetsKindChoice = "all" | Asset["kind"];

/** The empty list's title and text for what is chosen. */
export function emptyLibrary(kind: AssetsKindChoice, narrowed: boolean): { title: string; text: string } {
  if (narrowed) return { title: "No assets match", text: "Try other words, or another kind or tag." };
  if (kind !== "all") {
    const noun = { image: "images", video: "videos", file: "files" }[kind];
    return { title: `No ${noun} yet`, text: "They come in from your ideas, drafts and refs." };
  }
  return { title: "Your library is empty", text: "Files come in as you use them: put an image in an idea or a draft, or drop a file on Refs." };
}
