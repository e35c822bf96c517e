import { z } from "zod";

// An item another part of the page asks the window to open.
export const ShowItem = z.strictObject({
  kind: z.enum(["idea", "publication", "lead", "issue"]),
  id: z.string().min(1),
  page: z.enum(["ideas", "drafts", "scheduled", "published", "leads", "all"]),
});
export type ShowItem = z.output<typeof ShowItem>;

const EVENT = "quorvel-show";

/** Asks the window to open an item on its page. */
export function show(item: ShowItem): void {
  window.dispatchEvent(new CustomEvent(EVENT, { detail: item }));
}

/** The page a publication opens on, by its status. */
export function publicationPage(status: string): "drafts" | "scheduled" | "published" {
  if (status === "draft") return "drafts";
  if (status === "scheduled" || status === "pending" || status === "processing") return "scheduled";
  return "published";
}

/** Hears show requests; details that are not a show request are ignored. */
export function onShow(callback: (item: ShowItem) => void): () => void {
  const handler = (event: Event) => {
    const parsed = ShowItem.safeParse((event as CustomEvent).detail);
    if (parsed.success) callback(parsed.data);
  };
  window.addEventListener(EVENT, handler);
  return () => window.removeEventListener(EVENT, handler);
}
