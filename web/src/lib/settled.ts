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
