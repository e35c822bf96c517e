// Each format's value read into a document of its schema and written back from one.
import { Node as PMNode, type Schema } from "@tiptap/pm/model";
import { markdownCodec } from "./markdown";
import { lineDocument, lineValue, postDocument, postValue } from "./post";
import type { TextFormat } from "./types";

export type Codec = { read: (value: string) => PMNode; write: (doc: PMNode) => string };

export function formatCodec(format: TextFormat, schema: Schema): Codec {
  switch (format) {
    case "line":
      return { read: (value) => PMNode.fromJSON(schema, lineDocument(value)), write: lineValue };
    case "post":
      return { read: (value) => PMNode.fromJSON(schema, postDocument(value)), write: postValue };
    case "markdown":
      return markdownCodec(schema);
  }
}
