// Whether a text held to a few lines is cut: measured when its text changes, when it closes again,
// and when its box's width changes, since a narrower or wider box wraps it into more or fewer lines.
import { useEffect, useLayoutEffect, useRef, useState } from "react";

// One observer for every clamped text on the page: a list's cards each bring one in as they are drawn.
const widthHeard = new WeakMap<Element, () => void>();
let sized: ResizeObserver | null = null;
function onResize(el: Element, heard: () => void): () => void {
  sized ??= new ResizeObserver((entries) => {
    for (const entry of entries) widthHeard.get(entry.target)?.();
  });
  widthHeard.set(el, heard);
  sized.observe(el);
  return () => {
    sized?.unobserve(el);
    widthHeard.delete(el);
  };
}

/** The ref for the box that holds the clamped text, and whether it is cut; an open text is not measured. */
export function useCut<E extends HTMLElement>(text: string, open: boolean) {
  const [cut, setCut] = useState(false);
  // Held as state, so that a box drawn later (after an empty text) is measured and watched too.
  const [el, box] = useState<E | null>(null);
  // The width it was measured at.
  const width = useRef(0);
  const opened = useRef(open);
  opened.current = open;
  useLayoutEffect(() => {
    if (!el || open) return;
    width.current = el.clientWidth;
    setCut(el.scrollHeight > el.clientHeight + 1);
  }, [el, text, open]);
  useEffect(() => {
    if (!el) return;
    return onResize(el, () => {
      if (opened.current || el.clientWidth === width.current) return;
      width.current = el.clientWidth;
      setCut(el.scrollHeight > el.clientHeight + 1);
    });
  }, [el]);
  return { box, cut };
}
