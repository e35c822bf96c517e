import { CommandError } from "./bridge";

/** What the back end says of an answer it cannot read; a cursor handed back twice is one. */
export const UNEXPECTED_SHAPE = "the server answered 200 OK in an unexpected shape";

/**
 * Every item of a list the back end hands out a page at a time, each page read from the previous
 * page's next. A server that hands back a cursor it gave before would keep the walk reading for ever:
 * the walk fails instead, with the back end's sentence for such an answer.
 */
export async function everyPage<I>(read: (from: string | null) => Promise<{ items: I[]; next: string | null }>): Promise<I[]> {
  const items: I[] = [];
  const given = new Set<string>();
  let from: string | null = null;
  for (;;) {
    const page = await read(from);
    items.push(...page.items);
    if (page.next === null) return items;
    if (given.has(page.next)) throw new CommandError(UNEXPECTED_SHAPE);
    given.add(page.next);
    from = page.next;
  }
}
