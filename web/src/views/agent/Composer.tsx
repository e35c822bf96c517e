// Where the member writes to the agent: a small rich-text box with "@" references, "/" commands,
// files and quotes, sent as one message text with its files.
import { Editor, Extension } from "@tiptap/core";
import { PluginKey } from "@tiptap/pm/state";
import Suggestion, { type SuggestionKeyDownProps, type SuggestionProps } from "@tiptap/suggestion";
import { useCallback, useEffect, useRef, useState } from "react";
import { Button, IconButton } from "../../components/buttons";
import type { FileToSend } from "../../ipc/generated";
import { report } from "../../ipc/toasts";
import { boxExtensions, contentOf, inlineOf, textOf } from "./box";
import { filesToSend, base64Of, takeFiles, unreadable, type HeldFile } from "./files";
import { ReferenceMenu, SlashMenu, type MenuHandle, type OpenMenu } from "./menus";
import { receiveQuotes } from "./state";

export type SendAction = (text: string, files: FileToSend[]) => Promise<boolean>;

type Props = {
  draft: string;
  isNew: boolean;
  answering: boolean;
  onSend: SendAction;
};

function readFile(file: File): Promise<{ mediaType: string; data: string }> {
  return file.arrayBuffer().then((buffer) => ({ mediaType: file.type || "application/octet-stream", data: base64Of(new Uint8Array(buffer)) }));
}

export function Composer({ draft, isNew, answering, onSend }: Props) {
  const host = useRef<HTMLDivElement>(null);
  const [editor, setEditor] = useState<Editor | null>(null);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const menuHandle = useRef<MenuHandle | null>(null);
  const [held, setHeld] = useState<HeldFile[]>([]);
  const heldRef = useRef(held);
  heldRef.current = held;
  const [blank, setBlank] = useState(draft.trim().length === 0);
  const [sending, setSending] = useState(false);
  const sendingRef = useRef(false);
  const [dragging, setDragging] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);
  const sendRef = useRef<() => boolean>(() => true);
  const attachRef = useRef<(files: File[]) => void>(() => {});
  const state = useRef({ answering, onSend });
  state.current = { answering, onSend };

  const reading = held.some((file) => file.data === null);

  useEffect(() => {
    const suggestion = (char: "@" | "/", key: string, editor: Editor) =>
      Suggestion({
        pluginKey: new PluginKey(key),
        editor,
        char,
        allowSpaces: char === "@",
        allowedPrefixes: char === "@" ? [" ", "\u00a0"] : null,
        startOfLine: char === "/",
        // "/" opens only as the box's very first character.
        allow: ({ range }) => char === "@" || range.from === 1,
        items: () => [],
        render: () => ({
          onStart: (props: SuggestionProps) => setMenu({ char, query: props.query, range: props.range, rect: props.clientRect?.() ?? null, editor: props.editor }),
          onUpdate: (props: SuggestionProps) => setMenu({ char, query: props.query, range: props.range, rect: props.clientRect?.() ?? null, editor: props.editor }),
          onExit: () => {
            menuHandle.current = null;
            setMenu(null);
          },
          onKeyDown: ({ event }: SuggestionKeyDownProps) => {
            const handled = menuHandle.current?.key(event) ?? false;
            if (handled) event.stopPropagation();
            return handled;
          },
        }),
      });
    const keys = Extension.create({
      name: "composerKeys",
      addKeyboardShortcuts() {
        return {
          // While a menu shows choices, Enter and Mod-Enter are the menu's.
          Enter: () => sendRef.current(),
          "Mod-Enter": () => sendRef.current(),
        };
      },
      addProseMirrorPlugins() {
        return [suggestion("@", "references", this.editor), suggestion("/", "commands", this.editor)];
      },
    });
    const created: Editor = new Editor({
      element: host.current!,
      extensions: boxExtensions(isNew ? "Ask Quorvel… type @ to reference" : "Reply… @ to reference, / for commands", keys),
      content: contentOf(draft),
      autofocus: "end",
      editorProps: {
        attributes: {
          class: "message-box max-h-60 min-h-10 overflow-y-auto px-3 py-2 -outline-offset-2 whitespace-pre-wrap",
          role: "textbox",
          "aria-multiline": "true",
          "aria-label": "Message the Quorvel agent",
          dir: "auto",
        },
        handlePaste: (_view, event) => {
          const files = [...(event.clipboardData?.files ?? [])];
          if (files.length === 0) return false;
          attachRef.current(files);
          return true;
        },
        handleDrop: (_view, event) => {
          const files = [...((event as DragEvent).dataTransfer?.files ?? [])];
          if (files.length === 0) return false;
          event.preventDefault();
          attachRef.current(files);
          return true;
        },
      },
      onUpdate: ({ editor: e }) => setBlank(textOf(e.getJSON()).trim().length === 0),
    });
    setEditor(created);
    const stop = receiveQuotes((quote) => {
      created
        .chain()
        .focus()
        .insertContent({ type: "quote", attrs: { text: quote.text, title: quote.title, kind: quote.kind ?? null, id: quote.id ?? null } })
        .run();
    });
    return () => {
      stop();
      created.destroy();
    };
    // One box per composer: the panel builds a new composer for a new chat or a new draft.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const attach = useCallback(
    (chosen: File[]) => {
      if (!editor) return;
      const { taken, refusals } = takeFiles(heldRef.current.length, chosen);
      for (const sentence of refusals) report(sentence);
      const added: HeldFile[] = taken.map((file) => ({ id: crypto.randomUUID(), name: file.name, mediaType: null, data: null }));
      if (added.length === 0) return;
      const chain = editor.chain().focus();
      for (const file of added) chain.insertContent([{ type: "reference", attrs: { kind: "file", id: file.id, title: file.name } }, { type: "text", text: " " }]);
      chain.run();
      setHeld((now) => [...now, ...added]);
      taken.forEach((file, i) => {
        const id = added[i].id;
        readFile(file).then(
          (read) => setHeld((now) => now.map((h) => (h.id === id ? { ...h, ...read } : h))),
          (failure: unknown) => {
            report(unreadable(file.name, failure instanceof Error ? failure.message : String(failure)));
            setHeld((now) => now.filter((h) => h.id !== id));
            const doc = editor.state.doc;
            const chips: { from: number; to: number }[] = [];
            doc.descendants((node, pos) => {
              if (node.type.name === "reference" && node.attrs.kind === "file" && node.attrs.id === id) chips.push({ from: pos, to: pos + node.nodeSize });
            });
            const remove = editor.chain();
            for (const chip of chips.reverse()) remove.deleteRange(chip);
            remove.run();
          },
        );
      });
    },
    [editor],
  );
  attachRef.current = attach;

  const send = useCallback(async () => {
    if (!editor || sendingRef.current) return;
    const text = textOf(editor.getJSON());
    if (text.trim().length === 0 || state.current.answering || heldRef.current.some((f) => f.data === null)) return;
    const sent = filesToSend(text, heldRef.current);
    const before = inlineOf(editor);
    const heldThen = heldRef.current.map((f) => f.id);
    sendingRef.current = true;
    setSending(true);
    editor.commands.clearContent(true);
    let accepted = false;
    try {
      accepted = await state.current.onSend(sent.text, sent.files);
    } finally {
      sendingRef.current = false;
      setSending(false);
    }
    if (editor.isDestroyed) return;
    if (accepted) {
      setHeld((now) => now.filter((f) => !heldThen.includes(f.id)));
      return;
    }
    // The words come back: the old text, then whatever was typed meanwhile on a line of its own.
    const meanwhile = inlineOf(editor);
    const typed = textOf(editor.getJSON()).trim().length > 0;
    const content = typed ? [...before, { type: "hardBreak" }, ...meanwhile] : before;
    editor.chain().setContent({ type: "doc", content: [{ type: "paragraph", content }] }, { emitUpdate: true }).focus("end").run();
  }, [editor]);
  sendRef.current = () => {
    if (menuHandle.current?.hasChoices()) return false;
    void send();
    return true;
  };

  const disabled = blank || answering || reading;

  return (
    <div
      data-composer
      data-dragging={dragging || undefined}
      className={`rounded-xl bg-canvas-elevated ring-1 ${dragging ? "ring-2 ring-accent" : "ring-hairline"}`}
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) {
          event.preventDefault();
          editor?.commands.focus();
        }
      }}
      onDragOver={(event) => {
        if ([...event.dataTransfer.types].includes("Files")) {
          event.preventDefault();
          setDragging(true);
        }
      }}
      onDragLeave={() => setDragging(false)}
      onDrop={(event) => {
        setDragging(false);
        const files = [...event.dataTransfer.files];
        if (files.length === 0) return;
        event.preventDefault();
        attach(files);
      }}
    >
      <div ref={host} />
      <div
        className="flex items-center gap-1 px-2 pb-2"
        onPointerDown={(event) => {
          if (event.target === event.currentTarget) {
            event.preventDefault();
            editor?.commands.focus();
          }
        }}
      >
        <IconButton icon="plus" label="Attach files" hint="Attach files or images (or paste or drop them)" onClick={() => chooser.current?.click()} />
        <input
          ref={chooser}
          type="file"
          multiple
          hidden
          data-file-chooser
          onChange={(event) => {
            const files = [...(event.target.files ?? [])];
            event.target.value = "";
            attach(files);
          }}
        />
        <span className="flex-1" />
        <Button variant="primary" busy={sending} disabled={disabled} title="Send (Enter)" onClick={() => void send()}>
          {sending ? "Sending" : "Send"}
        </Button>
      </div>
      {menu && menu.char === "@" && <ReferenceMenu menu={menu} handle={menuHandle} />}
      {menu && menu.char === "/" && <SlashMenu menu={menu} handle={menuHandle} />}
    </div>
  );
}
