// The schemas of the editors: the page editor's, and the text field's in each of its formats.
import { getSchema, type AnyExtension } from "@tiptap/core";
import Document from "@tiptap/extension-document";
import { BulletList, ListItem, OrderedList, TaskItem, TaskList } from "@tiptap/extension-list";
import Paragraph from "@tiptap/extension-paragraph";
import Text from "@tiptap/extension-text";
import StarterKit from "@tiptap/starter-kit";
import type { Schema } from "@tiptap/pm/model";
import { Asset, InlineImage } from "./nodes";
import type { TextFormat } from "./types";

// Links are never opened by a click in an editor; a typed address becomes one, https when it names no scheme.
const LINK = { openOnClick: false, autolink: true, linkOnPaste: true, defaultProtocol: "https" } as const;

export type Options = { undo: boolean };

/** The page editor: every node and mark of the stored Markdown, with media and task lists. */
export function pageExtensions({ undo }: Options): AnyExtension[] {
  return [
    StarterKit.configure({ link: LINK, undoRedo: undo ? {} : false, heading: { levels: [1, 2, 3, 4, 5, 6] } }),
    TaskList,
    TaskItem.configure({ nested: true }),
    Asset,
    InlineImage,
  ];
}

const OneParagraph = Document.extend({ content: "paragraph" });
const PostDocument = Document.extend({ content: "(paragraph | bulletList | orderedList)+" });
const PostItem = ListItem.extend({ content: "paragraph" });

/** The text field in one of its formats. */
export function fieldExtensions(format: TextFormat, { undo }: Options): AnyExtension[] {
  const history = undo ? {} : false;
  switch (format) {
    case "line":
      return [OneParagraph, Paragraph, Text, StarterKit.configure({ document: false, paragraph: false, text: false, ...NOTHING, undoRedo: history })];
    case "post":
      return [
        PostDocument,
        Paragraph,
        Text,
        BulletList,
        OrderedList,
        PostItem,
        StarterKit.configure({ document: false, paragraph: false, text: false, ...NOTHING, link: LINK, undoRedo: history }),
      ];
    case "markdown":
      return [StarterKit.configure({ link: LINK, undoRedo: history, trailingNode: false, heading: { levels: [1, 2, 3, 4, 5, 6] } })];
  }
}

// Everything of the starter kit but its keys and cursors, for the formats that have no marks or blocks.
const NOTHING = {
  blockquote: false,
  bold: false,
  bulletList: false,
  code: false,
  codeBlock: false,
  hardBreak: false,
  heading: false,
  horizontalRule: false,
  italic: false,
  listItem: false,
  listKeymap: false,
  link: false,
  orderedList: false,
  strike: false,
  underline: false,
  trailingNode: false,
} as const;

const schemas = new Map<string, Schema>();

function cached(key: string, extensions: () => AnyExtension[]): Schema {
  let schema = schemas.get(key);
  if (!schema) {
    schema = getSchema(extensions());
    schemas.set(key, schema);
  }
  return schema;
}

/** The page editor's schema, for reading and writing its Markdown outside an editor. */
export const pageSchema = (): Schema => cached("page", () => pageExtensions({ undo: true }));
export const fieldSchema = (format: TextFormat): Schema => cached(format, () => fieldExtensions(format, { undo: true }));
