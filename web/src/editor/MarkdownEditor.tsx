// The page editor of long texts: an idea's body, a ref's note, an issue's or a project's description, a skill.
import { Placeholder } from "@tiptap/extensions";
import { EditorContent, ReactNodeViewRenderer, useEditor } from "@tiptap/react";
import { useEffect, useMemo, useRef } from "react";
import { cx } from "../components/basics";
import { AssetView, LibraryContext } from "./AssetView";
import { direction } from "./direction";
import { pageExtensions, pageSchema } from "./extensions";
import { OUTSIDE, replaceTransaction } from "./follows";
import { markdownCodec, normalizeMarkdown } from "./markdown";
import { Asset } from "./nodes";
import { sharedEditorOptions, sharedExtensions } from "./shared";
import type { MarkdownEditorProps } from "./types";

const AssetWithView = Asset.extend({
  addNodeView() {
    return ReactNodeViewRenderer(AssetView);
  },
});

export default function MarkdownEditor(props: MarkdownEditorProps) {
  const { value, label, placeholder, library = null, shared = null, className } = props;
  const latest = useRef(props);
  latest.current = props;
  const codec = useMemo(() => markdownCodec(pageSchema()), []);
  const document = shared?.document ?? null;

  const editor = useEditor(
    {
      extensions: [
        ...pageExtensions({ undo: !shared }).map((extension) => (extension.name === "asset" ? AssetWithView : extension)),
        ...(shared ? sharedExtensions(shared) : []),
        direction,
        Placeholder.configure({ placeholder: placeholder ?? "" }),
      ],
      content: shared ? undefined : codec.read(value).toJSON(),
      editable: !shared || shared.ready,
      ...(shared ? sharedEditorOptions : {}),
      editorProps: {
        attributes: {
          role: "textbox",
          "aria-multiline": "true",
          "aria-label": label,
          dir: "auto",
          "data-page-editor": "",
          class: "editor-page outline-none",
        },
      },
      onUpdate: ({ editor: e, transaction }) => {
        if (transaction.getMeta(OUTSIDE)) return;
        latest.current.onChange(codec.write(e.state.doc));
      },
    },
    [document],
  );

  useEffect(() => {
    editor?.setEditable(!shared || shared.ready, false);
  }, [editor, shared, shared?.ready]);

  // A new value from outside replaces the content only while the member is not typing in it.
  useEffect(() => {
    if (!editor || editor.isDestroyed || latest.current.shared || editor.isFocused) return;
    if (normalizeMarkdown(value) === codec.write(editor.state.doc)) return;
    editor.view.dispatch(replaceTransaction(editor.state, codec.read(value)));
  }, [editor, value, codec]);

  return (
    <LibraryContext.Provider value={library}>
      <div
        className={cx("editor-frame min-h-24 cursor-text", className)}
        onMouseDown={(event) => {
          // The empty area around the text puts the caret at its end.
          if (event.target !== event.currentTarget || !editor) return;
          event.preventDefault();
          editor.commands.focus("end");
        }}
      >
        <EditorContent editor={editor} />
      </div>
    </LibraryContext.Provider>
  );
}
