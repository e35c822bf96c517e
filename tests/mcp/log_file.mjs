// The application's log file, read while the application may be appending to it.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

/** The entries logged so far in `dataFolder`. A line still being written is left for the next read. */
export function logEntries(dataFolder) {
  const file = path.join(dataFolder, 'logs.jsonl');
  if (!existsSync(file)) return [];
  const text = readFileSync(file, 'utf8');
  return text.slice(0, text.lastIndexOf('\n') + 1).split('\n').filter(Boolean).map((line) => JSON.parse(line));
}
