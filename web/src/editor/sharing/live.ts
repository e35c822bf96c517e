import { z } from "zod";
import { Item as ItemSchema, type Item, type Said } from "../../ipc/generated";

// What the rooms hear through `monitor-live`; anything else is dropped.

export type { Item, Said };

const Base64 = z.string();

export const Heard = z.discriminatedUnion("type", [
  z.strictObject({ type: z.literal("opened"), item: ItemSchema, keeper: z.boolean(), updates: z.array(Base64), seq: z.int() }),
  z.strictObject({ type: z.literal("update"), item: ItemSchema, data: Base64, seq: z.int() }),
  z.strictObject({ type: z.literal("awareness"), item: ItemSchema, data: Base64 }),
  z.strictObject({ type: z.literal("keeper"), item: ItemSchema }),
]);
export type Heard = z.output<typeof Heard>;

export function sameItem(a: { kind: string; id: string }, b: { kind: string; id: string }): boolean {
  return a.kind === b.kind && a.id === b.id;
}

// Standard base64, each byte one character before encoding; chunked so a large state does not
// overflow the argument list of String.fromCharCode.
export function toBase64(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

/** The bytes of a base64 text; null when it is not base64. */
export function fromBase64(data: string): Uint8Array | null {
  try {
    const text = atob(data);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  } catch {
    return null;
  }
}
