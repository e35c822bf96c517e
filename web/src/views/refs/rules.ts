// The refs' derived texts and the add row's rule, as pure functions.
import type { Ref, RefCounts, RefsKind } from "../../ipc/generated";
import { detailLine } from "../../domains/assets/rules";

const DOMAIN = /^[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}(:\d+)?([/?#]\S*)?$/;

/** What the add row makes of a typed text: a link for a web address or a domain name, else a quote. */
export function linkOrQuote(text: string): "link" | "quote" {
  if (/\s/.test(text)) return "quote";
  if (/^https?:\/\//i.test(text)) {
    try {
      const url = new URL(text);
      return url.hostname.length > 0 ? "link" : "quote";
    } catch {
      return "quote";
    }
  }
  return DOMAIN.test(text) ? "link" : "quote";
}

function filled(text: string | null | undefined): text is string {
  return text !== null && text !== undefined && text.trim().length > 0;
}

export function refName(ref: Ref): string {
  switch (ref.kind) {
    case "linkedin-post":
      return filled(ref.author.name) ? ref.author.name : "A LinkedIn post";
    case "link":
      return filled(ref.title) ? ref.title : filled(ref.url) ? ref.url : "A web page";
    case "file":
      return filled(ref.title) ? ref.title : ref.file && filled(ref.file.name) ? ref.file.name : "A file";
    case "text":
      return filled(ref.text) ? ref.text : "A text";
  }
}

/** The text beside the name, on one line; quotes have none, their text being the name. */
export function excerpt(ref: Ref): string {
  if (ref.kind === "text" || !ref.text) return "";
  return ref.text.replace(/\s+/g, " ").trim();
}

export function hostOf(url: string | null): string | null {
  if (!url) return null;
  try {
    return new URL(url).hostname.replace(/^www\./i, "") || null;
  } catch {
    return null;
  }
}

export function whereFrom(ref: Ref): string | null {
  if (ref.kind === "linkedin-post") return "LinkedIn";
  if (ref.kind === "link" && filled(ref.site)) return ref.site;
  if (ref.kind === "file" && filled(ref.source)) return ref.source;
  return hostOf(ref.url);
}

export function imageDescription(title: string | null, source: string | null): string {
  const base = filled(title) ? title : "An image";
  if (!filled(source)) return base;
  return filled(title) ? `${base}, from ${source}` : `${base} from ${source}`;
}

export function fileDetail(ref: Ref): string | null {
  return ref.file ? detailLine(ref.file.bytes, ref.file.name) : null;
}

export type RefsKindChoice = "all" | RefsKind;

export function emptyRefs(kind: RefsKindChoice, narrowed: boolean): { title: string; text: string } {
  if (narrowed) return { title: "No refs match", text: "Try other words, or another kind or tag." };
  switch (kind) {
    case "all":
      return {
        title: "No refs yet",
        text: "Save what you learn from for your posts: add a link or a quote above, drop a file anywhere here, save a lead's post from its activity, or save posts from the Quorvel extension beside LinkedIn.",
      };
    case "linkedin-post":
      return { title: "No posts yet", text: "Save a lead's post from its activity, or posts from the Quorvel extension beside LinkedIn." };
    case "link":
      return { title: "No links yet", text: "Paste a link in the row above to save it." };
    case "text":
      return { title: "No texts yet", text: "Write or paste a quote in the row above to save it." };
    case "file":
      return { title: "No files yet", text: "Drop an image, a video or a PDF anywhere here to save it." };
  }
}

/** "Remove this ref"'s hint. */
export function removeHint(ref: Ref): string {
  const rest = "its note and tags, for everyone in your org.";
  if (ref.kind === "link") return `Quorvel forgets it, the page it kept, ${rest}`;
  const base = `Quorvel forgets it, ${rest}`;
  return ref.kind === "file" ? `${base} The file stays in your library.` : base;
}

/** A post's counts: "1 reaction · 12 comments"; unknown counts left out. */
export function countsLine(counts: RefCounts, locale?: string): string {
  const parts: string[] = [];
  const add = (n: number | null, word: string) => {
    if (n === null) return;
    parts.push(n === 1 ? `1 ${word}` : `${n.toLocaleString(locale)} ${word}s`);
  };
  add(counts.reactions, "reaction");
  add(counts.comments, "comment");
  add(counts.reposts, "repost");
  return parts.join(" · ");
}
