import type * as Y from "yjs";
import { prosemirrorToYXmlFragment, yXmlFragmentToProseMirrorRootNode } from "@tiptap/y-tiptap";
import { fieldSchema, pageSchema } from "../extensions";
import { formatCodec, type Codec } from "../formats";
import { markdownCodec } from "../markdown";
import type { TextFormat } from "../types";
import { cameFromOutside, savesOf } from "./parts";

// A room's rich-text parts as texts: `page` in the page editor's Markdown, `title` and `summary`
// as one line, a draft's `content` and `firstComment` as a post.

/** How a part's text reads and writes: the page editor's schema for `page`, the field's otherwise. */
export type PartFormat = "page" | TextFormat;

function codecOf(format: PartFormat): { codec: Codec; schema: ReturnType<typeof pageSchema> } {
  if (format === "page") return { codec: markdownCodec(pageSchema()), schema: pageSchema() };
  const schema = fieldSchema(format);
  return { codec: formatCodec(format, schema), schema };
}

/** Clears the part and writes the text into it, in one transaction. */
export function putText(doc: Y.Doc, field: string, format: PartFormat, text: string): void {
  const { codec } = codecOf(format);
  const fragment = doc.getXmlFragment(field);
  doc.transact(() => {
    fragment.delete(0, fragment.length);
    prosemirrorToYXmlFragment(codec.read(text), fragment);
  });
}

/** The part's text as its editor would write it. */
export function readText(doc: Y.Doc, field: string, format: PartFormat): string {
  const { codec, schema } = codecOf(format);
  return codec.write(yXmlFragmentToProseMirrorRootNode(doc.getXmlFragment(field), schema));
}

/** A text as the part's editor writes it back after reading it. */
export function rewritten(format: PartFormat): (text: string) => string {
  const { codec } = codecOf(format);
  return (text) => codec.write(codec.read(text));
}

/**
 * The keeper's answer to a newly saved text: when it came from outside the room (not what this
 * editor produced last, not among the room's saves), the part is rebuilt from it once.
 */
export function followSaved(doc: Y.Doc, field: string, format: PartFormat, saved: string, produced: string | null): boolean {
  if (!cameFromOutside(saved, produced, savesOf(doc, field).toArray(), format === "page" ? rewritten(format) : undefined)) return false;
  putText(doc, field, format, saved);
  return true;
}
