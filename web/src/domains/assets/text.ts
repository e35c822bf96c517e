// A text file's preview reads the scheme's answer as a stream: only the first characters are kept
// and the rest is counted, so a log of a gigabyte never sits whole in the page's memory.
import { TEXT_LIMIT } from "./rules";

export type TextStart = { text: string; rest: number };

export class ReadFailure extends Error {
  constructor(readonly status: number) {
    super(`The file couldn't be read (${status}).`);
  }
}

/** Keeps the first `limit` characters of the answer and counts the others. */
export async function readStart(response: Response, limit = TEXT_LIMIT): Promise<TextStart> {
  if (!response.ok) throw new ReadFailure(response.status);
  if (!response.body) return cut(await response.text(), limit);
  const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
  const kept: string[] = [];
  let length = 0;
  let rest = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    const room = limit - length;
    if (room <= 0) {
      rest += value.length;
    } else if (value.length <= room) {
      kept.push(value);
      length += value.length;
    } else {
      kept.push(value.slice(0, room));
      length = limit;
      rest += value.length - room;
    }
  }
  return { text: kept.join(""), rest };
}

/** The same cut of a text read whole. */
export function cut(text: string, limit = TEXT_LIMIT): TextStart {
  return text.length <= limit ? { text, rest: 0 } : { text: text.slice(0, limit), rest: text.length - limit };
}

export async function fetchTextStart(address: string, limit = TEXT_LIMIT): Promise<TextStart> {
  let response: Response;
  try {
    response = await fetch(address);
  } catch {
    throw new Error("The file couldn't be read.");
  }
  return readStart(response, limit);
}
