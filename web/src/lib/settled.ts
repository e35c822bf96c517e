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
