// Shortcuts use Command on macOS and Control elsewhere, never with Alt or Shift.

export function onMac(userAgent: string = typeof navigator === "undefined" ? "" : navigator.userAgent): boolean {
  return /Macintosh|Mac OS X/.test(userAgent);
}

type KeyLike = Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "altKey" | "shiftKey">;

export function isShortcut(event: KeyLike, letter: string, mac: boolean = onMac()): boolean {
  if (event.altKey || event.shiftKey) return false;
  if (event.key.toLowerCase() !== letter.toLowerCase()) return false;
  return mac ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
}

export function modifierCap(mac: boolean = onMac()): string {
  return mac ? "⌘" : "Ctrl";
}
