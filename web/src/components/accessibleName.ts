/**
 * A control's accessible name: what it shows first (speech input users say what they see), then
 * what it is for, unless that already starts with what it shows.
 */
export function shownThen(shown: string, label: string): string {
  const text = shown.replace(/\s+/g, " ").trim();
  if (text.length === 0 || label.toLowerCase().startsWith(text.toLowerCase())) return label;
  return `${text}, ${label}`;
}
