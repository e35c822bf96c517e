// Text written by members and by the agent is laid out in its own direction, from its first letter.

// Arabic, Hebrew, Syriac, Thaana and NKo are written right to left.
const RTL = /[\p{Script=Arabic}\p{Script=Hebrew}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}]/u;
const LETTER = /\p{L}/u;

export function textDirection(text: string): "rtl" | "ltr" {
  return letterDirection(text) ?? "ltr";
}

/** The direction of the text's first letter, or null when it has none. */
export function letterDirection(text: string): "rtl" | "ltr" | null {
  for (const char of text) {
    if (LETTER.test(char)) return RTL.test(char) ? "rtl" : "ltr";
  }
  return null;
}
