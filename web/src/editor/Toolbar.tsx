// The bar over a selection in the page editor: marks, headings, a link box and the quote to the agent.
import type { Editor } from "@tiptap/core";
import { NodeSelection } from "@tiptap/pm/state";
import { useContext, useEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { cx } from "../components/cx";
import { Icon } from "../components/icons";
import { sourceOf } from "../components/quote";
import { WindowContext } from "../components/window";
import { withScheme } from "./links";

type Place = { top: number; left: number };

function placeOf(editor: Editor): Place | null {
  const { state, view } = editor;
  const { selection } = state;
  if (selection.empty || selection instanceof NodeSelection || !editor.isEditable) return null;
  if (selection.$from.parent.type.name === "codeBlock" || selection.$to.parent.type.name === "codeBlock") return null;
  const start = view.coordsAtPos(selection.from);
  const end = view.coordsAtPos(selection.to);
  return { top: Math.min(start.top, end.top) - 8, left: (Math.min(start.left, end.left) + Math.max(start.right, end.right)) / 2 };
}

function Toggle({ label, pressed, onPress, children }: { label: string; pressed?: boolean; onPress: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      aria-pressed={pressed}
      onMouseDown={(event) => event.preventDefault()}
      onClick={onPress}
      className={cx("h-7 min-w-7 rounded-md px-1.5 text-ui text-ink hover:bg-hairline-soft", pressed && "bg-hairline-soft text-accent")}
    >
      {children}
    </button>
  );
}

const Separator = () => <span role="separator" aria-orientation="vertical" className="mx-0.5 h-5 w-px bg-hairline" />;

export function Toolbar({ editor }: { editor: Editor }) {
  const windowValues = useContext(WindowContext);
  const [place, setPlace] = useState<Place | null>(null);
  const [link, setLink] = useState<string | null>(null);
  const box = useRef<HTMLInputElement>(null);
  // Whether the bar was last set to show, across editors: another editor's first key still hides it.
  const shown = useRef(false);

  useEffect(() => {
    // Keys typed with no selection keep the bar hidden: setting that again would draw the view again,
    // and each React commit reads the selection through the whole of a long document.
    const update = () => {
      const next = editor.isFocused ? placeOf(editor) : null;
      if (!next && !shown.current) return;
      shown.current = next !== null;
      setPlace(next);
    };
    editor.on("transaction", update);
    editor.on("focus", update);
    editor.on("blur", update);
    return () => {
      editor.off("transaction", update);
      editor.off("focus", update);
      editor.off("blur", update);
    };
  }, [editor]);

  useEffect(() => {
    if (link !== null) box.current?.focus();
  }, [link !== null]);

  if (!place && link === null) return null;
  const shownAt = place ?? { top: 0, left: 0 };
  const closeLink = () => {
    setLink(null);
    editor.commands.focus();
  };
  const quote = () => {
    const { from, to } = editor.state.selection;
    const text = editor.state.doc.textBetween(from, to, "\n");
    const source = sourceOf(editor.view.dom);
    if (!windowValues || text.trim().length === 0) return;
    windowValues.openAgent({ quote: { title: source?.title ?? "", ...(source ?? {}), text } });
  };

  return createPortal(
    <div
      role="toolbar"
      aria-label="Formatting"
      style={{ top: shownAt.top, left: shownAt.left }}
      className="fixed z-50 flex -translate-x-1/2 -translate-y-full items-center gap-0.5 rounded-lg bg-popover p-0.5 shadow-lg ring-1 ring-hairline"
    >
      {link !== null ? (
        <input
          ref={box}
          aria-label="Link address"
          placeholder="Paste or type a link…"
          value={link}
          onChange={(event) => setLink(event.target.value)}
          onBlur={() => setLink(null)}
          onKeyDown={(event) => {
            if (event.key === "Escape") {
              event.preventDefault();
              closeLink();
            } else if (event.key === "Enter") {
              event.preventDefault();
              const chain = editor.chain().focus().extendMarkRange("link");
              (link.trim().length === 0 ? chain.unsetLink() : chain.setLink({ href: withScheme(link) })).run();
              setLink(null);
            }
          }}
          className="h-7 w-64 rounded-md bg-transparent px-2 text-body-md text-ink"
        />
      ) : (
        <>
          <Toggle label="Bold" pressed={editor.isActive("bold")} onPress={() => editor.chain().focus().toggleBold().run()}>
            <b>B</b>
          </Toggle>
          <Toggle label="Italic" pressed={editor.isActive("italic")} onPress={() => editor.chain().focus().toggleItalic().run()}>
            <i>I</i>
          </Toggle>
          <Toggle label="Strikethrough" pressed={editor.isActive("strike")} onPress={() => editor.chain().focus().toggleStrike().run()}>
            <s>S</s>
          </Toggle>
          <Toggle label="Code" pressed={editor.isActive("code")} onPress={() => editor.chain().focus().toggleCode().run()}>
            <span className="font-mono">{"<>"}</span>
          </Toggle>
          <Toggle label="Link" pressed={editor.isActive("link")} onPress={() => setLink(String(editor.getAttributes("link").href ?? ""))}>
            Link
          </Toggle>
          <Separator />
          {([1, 2, 3] as const).map((level) => (
            <Toggle key={level} label={`Heading ${level}`} pressed={editor.isActive("heading", { level })} onPress={() => editor.chain().focus().toggleHeading({ level }).run()}>
              {`H${level}`}
            </Toggle>
          ))}
          {windowValues && (
            <>
              <Separator />
              <Toggle label="Quote to the agent" onPress={quote}>
                <Icon name="quote" size={14} />
              </Toggle>
            </>
          )}
        </>
      )}
    </div>,
    document.body,
  );
}
