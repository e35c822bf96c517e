import type { z } from "zod";
import { invoke, invokeRaw, type Sending } from "./bridge";
import type { Answer, Arguments, Command, commands } from "./generated";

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

/** The arguments of a served command: optional when it takes no keys, or none that it needs. */
type ArgumentsOf<C extends Command> = {} extends Arguments<C> ? [args?: Arguments<C>] : [args: Arguments<C>];

/**
 * Invokes a command the back end serves and checks its answer; a mismatch is never shown partly.
 * The generated table fixes the arguments' type and the answer's schema: `call(Signed, "sign_in",
 * { email, password })` compiles only with the schema and keys the back end's records declare.
 */
export async function call<C extends Command>(
  schema: (typeof commands)[C]["answer"],
  command: C,
  ...args: ArgumentsOf<C>
): Promise<Answer<C>> {
  return callUnlisted(schema, command, args[0] ?? {}) as Promise<Answer<C>>;
}

/**
 * Invokes a command that the generated table does not list yet, as no domain serves it: the
 * caller's own schema reads the answer, with the same checks.
 */
export async function callUnlisted<S extends z.ZodType>(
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
  sending: Sending = {},
): Promise<z.output<S>> {
  const sent: Record<string, string> = {
    "x-name": encodeURIComponent(headers.name),
    "x-mime": headers.mime,
  };
  if (headers.purpose !== undefined) sent["x-purpose"] = headers.purpose;
  if (headers.upload !== undefined) sent["x-upload"] = headers.upload;
  return checked(schema, command, await invokeRaw(command, bytes, sent, sending));
}
