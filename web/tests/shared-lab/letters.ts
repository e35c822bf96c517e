import * as Y from "yjs";

/** The letters a shared document holds from updates made after the state `before`, by anyone. */
export function madeText(doc: Y.Doc, before: Map<number, number>): number {
  let made = 0;
  doc.store.clients.forEach((structs, client) => {
    const from = before.get(client) ?? 0;
    // A struct may hold letters from before and after `from`, joined with the one it followed.
    for (const struct of structs) if (struct instanceof Y.Item && struct.content instanceof Y.ContentString) made += Math.max(0, struct.id.clock + struct.length - Math.max(from, struct.id.clock));
  });
  return made;
}
