// The page editor of long texts: an idea's body, a ref's note, an issue's or a project's description, a skill.
import { Extension, flattenExtensions, type AnyExtension } from "@tiptap/core";
import { PluginKey } from "@tiptap/pm/state";
import { EditorContent, ReactNodeViewRenderer, useEditor } from "@tiptap/react";
import Suggestion, { exitSuggestion, type SuggestionProps } from "@tiptap/suggestion";
import { useEffect, useMemo, useRef, useState } from "react";
import { cx } from "../components/cx";
import { AssetView, LibraryContext } from "./AssetView";
import { direction } from "./direction";
import { pageExtensions, pageSchema } from "./extensions";
import { fences } from "./fences";
import { OUTSIDE, replaceTransaction } from "./follows";
import { renewal } from "./renewal";
import { LaterReport } from "./reporting";
import { markdownCodec, normalizeMarkdown } from "./markdown";
import { MediaPicker } from "./MediaPicker";
import { Asset } from "./nodes";
import { Placeholder } from "./placeholder";
import { sharedEditorOptions, sharedExtensions } from "./shared";
import { slashEntries, type SlashEntry } from "./slash";
import { SlashMenu, type SlashKeys, type SlashState } from "./SlashMenu";
import { Toolbar } from "./Toolbar";
import { typing } from "./typing";
import type { MarkdownEditorProps } from "./types";
import { addFiles, insertEmbeds } from "./uploads";

const SLASH = new PluginKey("slash");

type Picking = { media: boolean; at: number; anchor: DOMRect };

const AssetWithView = Asset.extend({
  addNodeView() {
    return ReactNodeViewRenderer(AssetView);
  },
});

// Media go in as blocks: after the block that holds the place, or in place of it when it is empty.
function blockEnd(editor: NonNullable<ReturnType<typeof useEditor>>, at: number): number {
  const $at = editor.state.doc.resolve(Math.min(at, editor.state.doc.content.size));
  if ($at.depth === 0) return $at.pos;
  return $at.parent.content.size === 0 ? $at.before() : $at.after();
}

export default function MarkdownEditor(props: MarkdownEditorProps) {
  const { value, label, placeholder, library = null, shared = null, className } = props;
  const latest = useRef(props);
  latest.current = props;
  const initial = useMemo(() => markdownCodec(pageSchema()), []);
  const document = shared?.document ?? null;
  const [slash, setSlash] = useState<SlashState | null>(null);
  const slashKeys = useRef<SlashKeys | null>(null);
  const [picking, setPicking] = useState<Picking | null>(null);
  const report = useRef(new LaterReport());

  const slashMenu = useMemo(
    () =>
      Extension.create({
        name: "slashMenu",
        addProseMirrorPlugins() {
          const shown = (props: SuggestionProps) => setSlash({ query: props.query, range: props.range, rect: props.clientRect?.() ?? null, editor: props.editor });
          return [
            Suggestion({
              pluginKey: SLASH,
              editor: this.editor,
              char: "/",
              // A slash inside code is code.
              allow: ({ state, range }) => state.doc.resolve(range.from).parent.type.name !== "codeBlock",
              items: () => [],
              render: () => ({
                onStart: shown,
                onUpdate: shown,
                onExit: () => {
                  slashKeys.current = null;
                  setSlash(null);
                },
                onKeyDown: ({ event }) => slashKeys.current?.key(event) ?? false,
              }),
            }),
          ];
        },
      }),
    [],
  );

  const { extensions, inputRules } = useMemo(() => {
    const made: AnyExtension[] = [
      ...pageExtensions({ undo: !shared }).map((extension) => (extension.name === "asset" ? AssetWithView : extension)),
      ...(shared ? sharedExtensions(shared) : []),
      direction,
      fences,
      renewal,
      typing,
      slashMenu,
      Placeholder.configure({ placeholder: placeholder ?? "" }),
    ];
    // Fences become code blocks by their own rule, once closed or given a language.
    const rules = flattenExtensions(made)
      .map((extension) => extension.name)
      .filter((name) => name !== "codeBlock");
    return { extensions: made, inputRules: rules };
    // Made again with the editor, which is made again only for another shared document.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [document]);
  // The content is read as the editor is made only: reading a long text again on every drawing would
  // cost each keystroke as much; later values come in through the effect that follows them.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const content = useMemo(() => (shared ? undefined : initial.read(value).toJSON()), [document]);
  const editor = useEditor(
    {
      extensions,
      // The core's delete events are heard by nothing here, and finding them replayed each key's
      // change over the document once more after it.
      enableCoreExtensions: { delete: false },
      enableInputRules: inputRules,
      content: shared ? undefined : content,
      editable: !shared || shared.ready,
      ...(shared ? sharedEditorOptions : {}),
      editorProps: {
        attributes: {
          role: "textbox",
          "aria-multiline": "true",
          "aria-label": label,
          // The direction plugin gives the editor its `dir`.
          "data-page-editor": "",
          class: "editor-page",
        },
        handlePaste: (_view, event) => {
          const files = [...(event.clipboardData?.files ?? [])];
          const held = latest.current.library;
          if (files.length === 0 || !held || !editorRef.current) return false;
          event.preventDefault();
          addFiles(editorRef.current, held, files, null);
          return true;
        },
        handleDrop: (view, event, _slice, moved) => {
          const files = [...(event.dataTransfer?.files ?? [])];
          const held = latest.current.library;
          if (moved || files.length === 0 || !held || !editorRef.current) return false;
          event.preventDefault();
          const at = view.posAtCoords({ left: event.clientX, top: event.clientY });
          addFiles(editorRef.current, held, files, at ? at.pos : null);
          return true;
        },
      },
      onUpdate: ({ editor: e, transaction }) => {
        if (transaction.getMeta(OUTSIDE)) return;
        const { doc, schema } = e.state;
        report.current.ask(() => {
          const { onChange, onEdit } = latest.current;
          if (onChange) return onChange(markdownCodec(schema).write(doc));
          let written: string | null = null;
          onEdit?.(() => (written ??= markdownCodec(schema).write(doc)));
        });
      },
      onBlur: () => report.current.flush(),
      onDestroy: () => report.current.flush(),
    },
    [document],
  );
  const editorRef = useRef(editor);
  editorRef.current = editor;

  const pick = (entry: SlashEntry, menu: SlashState) => {
    const chain = menu.editor.chain().focus().deleteRange(menu.range);
    if ("block" in entry.effect) {
      entry.effect.block(chain).run();
      return;
    }
    chain.run();
    exitSuggestion(menu.editor.view, SLASH);
    const at = menu.editor.state.selection.from;
    const box = menu.rect ?? menu.editor.view.dom.getBoundingClientRect();
    setPicking({ media: entry.effect.pick === "media", at, anchor: box });
  };

  const closePicker = () => {
    const held = picking;
    setPicking(null);
    if (held && editor && !editor.isDestroyed) editor.chain().focus().setTextSelection(Math.min(held.at, editor.state.doc.content.size)).run();
  };

  useEffect(() => {
    editor?.setEditable(!shared || shared.ready, false);
  }, [editor, shared, shared?.ready]);

  // A new value from outside replaces the content only while the member is not typing in it.
  useEffect(() => {
    if (!editor || editor.isDestroyed || latest.current.shared || editor.isFocused || report.current.pending) return;
    const codec = markdownCodec(editor.schema);
    if (normalizeMarkdown(value) === codec.write(editor.state.doc)) return;
    const next = codec.read(value);
    // Markdown written otherwise that reads as the same document changes nothing.
    if (next.eq(editor.state.doc)) return;
    editor.view.dispatch(replaceTransaction(editor.state, next));
  }, [editor, value]);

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
      {editor && <Toolbar editor={editor} />}
      {slash && <SlashMenu menu={slash} entries={slashEntries(library !== null)} handle={slashKeys} onPick={pick} onClose={() => exitSuggestion(slash.editor.view, SLASH)} />}
      {picking && library && editor && (
        <MediaPicker
          library={library}
          anchor={picking.anchor}
          media={picking.media}
          onClose={closePicker}
          onPick={(embeds) => {
            const at = picking.at;
            setPicking(null);
            insertEmbeds(editor, embeds, blockEnd(editor, at));
            editor.commands.focus();
          }}
        />
      )}
    </LibraryContext.Provider>
  );
}
