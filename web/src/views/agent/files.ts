// The files a message carries: which of those chosen are taken, their bytes in Base64, and which go
// when the message is sent.
import type { FileToSend } from "../../ipc/generated";
import { formatSegments, segmentsOf } from "../../domains/agent/codec";

export const MOST_BYTES = 10 * 1024 * 1024;
export const MOST_FILES = 10;
export const TOO_MANY = "A message carries at most 10 files; the rest were left out.";
const SLICE = 32_768;

export function tooLarge(name: string): string {
  return `${name} is over 10 MB: only smaller files go with a message.`;
}

export function unreadable(name: string, reason: string): string {
  return `${name} could not be read: ${reason}`;
}

/** A file the composer holds: read in the background, so its type and bytes come later. */
export type HeldFile = { id: string; name: string; mediaType: string | null; data: string | null };

/** Of the chosen files: the ones taken beside the `held` ones, and the sentences of those refused. */
export function takeFiles<F extends { name: string; size: number }>(held: number, chosen: F[]): { taken: F[]; refusals: string[] } {
  const refusals: string[] = [];
  const small = chosen.filter((file) => {
    if (file.size <= MOST_BYTES) return true;
    refusals.push(tooLarge(file.name));
    return false;
  });
  const room = Math.max(0, MOST_FILES - held);
  const taken = small.slice(0, room);
  if (taken.length < small.length) refusals.push(TOO_MANY);
  return { taken, refusals };
}

/** Base64 of the standard alphabet; the bytes become characters a slice at a time, never one call on the whole file. */
export function base64Of(bytes: Uint8Array): string {
  let binary = "";
  for (let at = 0; at < bytes.length; at += SLICE) {
    binary += String.fromCharCode(...bytes.subarray(at, at + SLICE));
  }
  return btoa(binary);
}

/**
 * What goes with a message: only the held files whose chip is still in the text, in the order of their
 * first chip, each chip's id rewritten to its file's place in that list.
 */
export function filesToSend(text: string, held: HeldFile[]): { text: string; files: FileToSend[] } {
  const byId = new Map(held.map((file) => [file.id, file]));
  const order = new Map<string, number>();
  const files: FileToSend[] = [];
  const segments = segmentsOf(text).map((segment) => {
    if (segment.type !== "reference" || segment.kind !== "file") return segment;
    const file = byId.get(segment.id);
    if (!file || file.data === null) return segment;
    let index = order.get(file.id);
    if (index === undefined) {
      index = files.length;
      order.set(file.id, index);
      files.push({ name: file.name, mediaType: file.mediaType ?? "application/octet-stream", data: file.data });
    }
    return { ...segment, id: String(index) };
  });
  return { text: formatSegments(segments), files };
}
