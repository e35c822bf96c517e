import { useEffect, useRef, useState } from "react";
import { IconButton } from "./buttons";
import { isShortcut, modifierCap } from "../lib/keys";
import type { Quote } from "./window";

export function sourceOf(node: Node | null): Omit<Quote, "text"> | null {
  const el = node instanceof Element ? node : node?.parentElement;
  const source = el?.closest<HTMLElement>("[data-quote-title]");
  if (!source) return null;
  const { quoteTitle, quoteKind, quoteId } = source.dataset;
  return quoteKind && quoteId ? { title: quoteTitle ?? "", kind: quoteKind, id: quoteId } : { title: quoteTitle ?? "" };
}

function inTextEntry(node: Node | null): boolean {
  const el = node instanceof Element ? node : node?.parentElement;
  return !!el?.closest("input, textarea, [data-page-editor]");
}

type Shown = { quote: Quote; top: number; left: number };

/** The small toolbar over a selection inside a quote source, and Cmd-L, hand text to the agent. */
export function QuoteButton({ onQuote }: { onQuote: (quote: Quote) => void }) {
  const [shown, setShown] = useState<Shown | null>(null);
  const latest = useRef(onQuote);
  latest.current = onQuote;

  const deliver = (quote: Quote) => {
    latest.current(quote);
    document.getSelection()?.removeAllRanges();
    setShown(null);
  };

  useEffect(() => {
    const check = () => {
      const selection = document.getSelection();
      if (!selection || selection.isCollapsed || selection.rangeCount === 0 || inTextEntry(selection.anchorNode)) {
        setShown(null);
        return;
      }
      const text = selection.toString().trim();
      const source = sourceOf(selection.anchorNode);
      if (text.length === 0 || !source) {
        setShown(null);
        return;
      }
      const box = selection.getRangeAt(0).getBoundingClientRect();
      const top = box.top > 52 ? box.top - 44 : box.bottom + 8;
      setShown({ quote: { ...source, text }, top, left: box.left + box.width / 2 });
    };
    const quoteKey = (event: KeyboardEvent) => {
      if (!isShortcut(event, "l")) return;
      const focused = document.activeElement;
      let text = "";
      let from: Node | null = null;
      if (focused instanceof HTMLInputElement || focused instanceof HTMLTextAreaElement) {
        text = focused.value.slice(focused.selectionStart ?? 0, focused.selectionEnd ?? 0);
        from = focused;
      } else {
        const selection = document.getSelection();
        text = selection?.toString() ?? "";
        from = selection?.anchorNode ?? null;
      }
      const source = sourceOf(from);
      if (text.trim().length === 0 || !source) return;
      event.preventDefault();
      event.stopPropagation();
      deliver({ ...source, text: text.trim() });
    };
    const changed = () => {
      const selection = document.getSelection();
      if (!selection || selection.isCollapsed) setShown(null);
    };
    document.addEventListener("pointerup", check);
    document.addEventListener("keyup", check);
    document.addEventListener("selectionchange", changed);
    window.addEventListener("keydown", quoteKey, true);
    return () => {
      document.removeEventListener("pointerup", check);
      document.removeEventListener("keyup", check);
      document.removeEventListener("selectionchange", changed);
      window.removeEventListener("keydown", quoteKey, true);
    };
    // Added once: they reach the caller's latest handler through the ref, not a new closure per render.
  }, []);

  if (!shown) return null;
  return (
    <div
      role="toolbar"
      aria-label="The selection"
      style={{ top: shown.top, left: shown.left }}
      className="fixed z-50 -translate-x-1/2 rounded-full bg-popover p-0.5 shadow-lg ring-1 ring-hairline"
      onPointerUp={(e) => e.stopPropagation()}
    >
      <IconButton size="sm" icon="quote" label="Quote to the agent" hint="It gets the text and where it is from" keys={[modifierCap(), "L"]} onClick={() => deliver(shown.quote)} />
    </div>
  );
}
