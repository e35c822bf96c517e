// The small editor of titles, comments, replies, post texts and strategy items, in one of three formats.
import { Extension } from "@tiptap/core";
import { EditorContent, useEditor } from "@tiptap/react";
import { useEffect, useMemo, useRef } from "react";
import { cx } from "../components/cx";
import { direction } from "./direction";
import { fieldExtensions, fieldSchema } from "./extensions";
import { Echoes, mergeTransaction, OUTSIDE, replaceTransaction } from "./follows";
import { formatCodec } from "./formats";
import { QuietWhenBlurred } from "./listening";
import { Placeholder } from "./placeholder";
import { oneLine } from "./post";
import { sharedEditorOptions, sharedExtensions } from "./shared";
import type { TextFieldProps } from "./types";

export default function TextField(props: TextFieldProps) {
  const { value, label, placeholder, format, focusOnMount = false, shared = null, follows = false, className } = props;
  const latest = useRef(props);
  latest.current = props;
  const echoes = useRef(new Echoes());
  // Documents are read in the schema of the editor that takes them.
  const initial = useMemo(() => formatCodec(format, fieldSchema(format)), [format]);
  const document = shared?.document ?? null;

  // The content is read as the editor is made only: reading a long text again on every drawing would
  // cost each keystroke as much; later values come in through the effect that follows them.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const content = useMemo(() => (shared ? undefined : initial.read(value).toJSON()), [document, format]);
  const editor = useEditor(
    {
      extensions: [
        ...fieldExtensions(format, { undo: !shared }),
        ...(shared ? sharedExtensions(shared) : []),
        ...(format === "line" ? [] : [direction]),
        QuietWhenBlurred,
        Placeholder.configure({ placeholder: placeholder ?? "" }),
        Extension.create({
          name: "fieldKeys",
          addKeyboardShortcuts() {
            const submit = () => {
              latest.current.onSubmit?.();
              return true;
            };
            return {
              "Mod-Enter": submit,
              // A line never splits: Enter submits it, or does nothing.
              Enter: () => (format === "line" ? submit() : false),
              Escape: () => {
                if (!latest.current.onCancel) return false;
                latest.current.onCancel();
                return true;
              },
            };
          },
        }),
      ],
      content: shared ? undefined : content,
      editable: !shared || shared.ready,
      ...(shared ? sharedEditorOptions : {}),
      autofocus: focusOnMount ? "end" : false,
      editorProps: {
        attributes: {
          role: "textbox",
          "aria-multiline": format === "line" ? "false" : "true",
          "aria-label": label,
          // A line is read by the browser; the direction plugin gives the other formats their `dir`.
          ...(format === "line" ? { dir: "auto" } : {}),
          // A text entry: the page's own quote bar stays away from selections in it.
          "data-page-editor": "",
          class: cx("editor-text", format === "line" ? "whitespace-nowrap overflow-x-hidden" : "whitespace-pre-wrap", className),
        },
        handlePaste: (view, event) => {
          if (format !== "line") return false;
          const text = event.clipboardData?.getData("text/plain");
          if (text === undefined) return false;
          view.dispatch(view.state.tr.insertText(oneLine(text)));
          return true;
        },
      },
      onUpdate: ({ editor: e, transaction }) => {
        if (transaction.getMeta(OUTSIDE)) return;
        const produced = initial.write(e.state.doc);
        // A shared field's value is never given back to it.
        if (!latest.current.shared) echoes.current.produced(produced);
        latest.current.onChange(produced);
      },
      onFocus: () => latest.current.onFocus?.(),
      onBlur: ({ editor: e }) => {
        latest.current.onBlur?.();
        if (latest.current.shared) return;
        // What the view did not take goes back to what it holds.
        const given = latest.current.value;
        const codec = formatCodec(format, e.schema);
        if (codec.write(e.state.doc) !== codec.write(codec.read(given))) e.view.dispatch(replaceTransaction(e.state, codec.read(given)));
      },
    },
    [document, format],
  );

  useEffect(() => {
    editor?.setEditable(!shared || shared.ready, false);
  }, [editor, shared, shared?.ready]);

  useEffect(() => {
    if (!editor || editor.isDestroyed || latest.current.shared) return;
    // Heard before anything else, so that every echo given back counts.
    const own = echoes.current.heard(value);
    const codec = formatCodec(format, editor.schema);
    const next = codec.read(value);
    if (codec.write(editor.state.doc) === codec.write(next)) return;
    if (!editor.isFocused || (value.length === 0 && !own)) {
      editor.view.dispatch(replaceTransaction(editor.state, next));
      return;
    }
    if (!follows || format === "markdown" || own) return;
    const merge = mergeTransaction(editor.state, next);
    if (merge) editor.view.dispatch(merge);
  }, [editor, value, follows, format]);

  return <EditorContent editor={editor} />;
}
