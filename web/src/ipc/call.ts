import type { z } from "zod";
import { invoke, invokeRaw } from "./bridge";

export const OUT_OF_DATE = "This window is out of date with the app. Restart Quorvel to finish updating.";

/** The sentence a failure shows the member: the back end's own, unchanged. */
export function sentenceOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return String(error);
}

function checked<S extends z.ZodType>(schema: S, command: string, answer: unknown): z.output<S> {
  const result = schema.safeParse(answer);
  if (!result.success) {
    console.error(`"${command}" answered in an unexpected shape`, result.error.issues);
    throw new Error(OUT_OF_DATE);
  }
  return result.data;
}

/** Invokes a command and checks its answer; a mismatch is never shown partly. */
export async function call<S extends z.ZodType>(
  schema: S,
  command: string,
  args: Record<string, unknown> = {},
): Promise<z.output<S>> {
  return checked(schema, command, await invoke(command, args));
}

export type RawHeaders = { name: string; mime: string; purpose?: string; upload?: string };

/** Invokes an upload command: the file is the body, its name and kind travel as x-* headers. */
export async function callRaw<S extends z.ZodType>(
  schema: S,
  command: string,
  bytes: Blob | ArrayBuffer | Uint8Array<ArrayBuffer>,
  headers: RawHeaders,
): Promise<z.output<S>> {
  const sent: Record<string, string> = {
    "x-name": encodeURIComponent(headers.name),
    "x-mime": headers.mime,
  };
  if (headers.purpose !== undefined) sent["x-purpose"] = headers.purpose;
  if (headers.upload !== undefined) sent["x-upload"] = headers.upload;
  return checked(schema, command, await invokeRaw(command, bytes, sent));
}
