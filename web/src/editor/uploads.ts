// Files pasted or dropped into the page editor: each shows at once as an `asset` waiting for its upload,
// found again by its key when the library answers, since the document may have changed meanwhile.
import type { Editor } from "@tiptap/core";
import { Fragment, Slice } from "@tiptap/pm/model";
import { dropPoint } from "@tiptap/pm/transform";
import { sentenceOf } from "../ipc/call";
import type { Embed, MediaLibrary } from "./types";

function findUpload(editor: Editor, key: string): number | null {
  let found: number | null = null;
  editor.state.doc.descendants((node, pos) => {
    if (found !== null) return false;
    if (node.type.name === "asset" && node.attrs.upload === key) found = pos;
    return true;
  });
  return found;
}

/** Inserts the files at `at` (the selection when null) and sends each to the library. */
export function addFiles(editor: Editor, library: MediaLibrary, files: File[], at: number | null): void {
  if (files.length === 0) return;
  const asset = editor.schema.nodes.asset;
  const uploads = files.map((file) => ({ file, key: crypto.randomUUID() }));
  const nodes = Fragment.from(uploads.map(({ file, key }) => asset.create({ src: "", name: file.name, upload: key })));
  const slice = new Slice(nodes, 0, 0);
  // A drop goes in at the nearest place between blocks rather than splitting the line it fell on.
  const tr = at === null ? editor.state.tr.replaceSelection(slice) : editor.state.tr.insert(dropPoint(editor.state.doc, at, slice) ?? at, nodes);
  editor.view.dispatch(tr);
  for (const { file, key } of uploads) {
    library.add(file).then(
      (embed) => settle(editor, key, embed),
      (failure: unknown) => {
        if (editor.isDestroyed) return;
        settle(editor, key, null);
        library.report(sentenceOf(failure));
      },
    );
  }
}

function settle(editor: Editor, key: string, embed: Embed | null): void {
  if (editor.isDestroyed) return;
  const pos = findUpload(editor, key);
  // Deleted while it was uploading: nothing is left to change.
  if (pos === null) return;
  const node = editor.state.doc.nodeAt(pos)!;
  const tr = embed ? editor.state.tr.setNodeMarkup(pos, undefined, { ...node.attrs, src: `asset:${embed.id}`, name: embed.name, upload: null }) : editor.state.tr.delete(pos, pos + node.nodeSize);
  editor.view.dispatch(tr.setMeta("addToHistory", false));
}

/** Library items inserted as `asset` nodes at a place. */
export function insertEmbeds(editor: Editor, embeds: Embed[], at: number): void {
  if (embeds.length === 0 || editor.isDestroyed) return;
  const asset = editor.schema.nodes.asset;
  const nodes = Fragment.from(embeds.map((embed) => asset.create({ src: `asset:${embed.id}`, name: embed.name })));
  editor.view.dispatch(editor.state.tr.insert(Math.min(at, editor.state.doc.content.size), nodes));
}
