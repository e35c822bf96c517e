import { useEffect, useState } from "react";

/** The text trimmed, once it has not changed for `ms`: a search sent after the last keystroke. */
export function useSettled(text: string, ms = 300): string {
  const [settled, setSettled] = useState(text.trim());
  useEffect(() => {
    const timer = window.setTimeout(() => setSettled(text.trim()), ms);
    return () => window.clearTimeout(timer);
  }, [text, ms]);
  return settled;
}

/**
 * Resolves once the next frame has been painted, when the most time is left before the frame after
 * it: work that would hold a scrolled frame back is done there. At once in a page not shown, which
 * paints no frames; one hidden meanwhile goes on after a while without.
 */
export function afterNextPaint(): Promise<void> {
  if (typeof requestAnimationFrame !== "function" || document.visibilityState !== "visible") return Promise.resolve();
  return new Promise((done) => {
    const hidden = setTimeout(done, 100);
    // A frame's callback runs before its paint; the timer it sets, after.
    requestAnimationFrame(() => {
      setTimeout(() => {
        clearTimeout(hidden);
        done();
      });
    });
  });
}

/**
 * False until the frame that shows what was drawn with the caller has been painted: what can wait
 * (charts beside their figures, a side list beside a long stream) draws after it.
 */
export function useAfterFirstPaint(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A frame's callback runs before its paint; the timer it sets, after.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setPainted(true));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, []);
  return painted;
}
