// A scripted stand-in for the application's back end: serves the built page and answers
// POST /ipc/<command> from handlers that each test sets. Every call is recorded.
import { createServer, type IncomingMessage, type Server } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import type { AddressInfo } from "node:net";
import type { Answer, Arguments, Command } from "../src/ipc/generated";
import type { Knowledge } from "../src/api/knowledge";
import type { Status } from "../src/api/status";

/** A failure as the back end answers it: an error status with the sentence. */
export type Refusal = { status: number; body: string };

// The commands the page calls before a domain serves them, by their hand-written schemas.
type Unlisted = { status: Status; knowledge: Knowledge };
export type Scripted = Command | keyof Unlisted;

type AnswerOf<C extends Scripted> = C extends Command ? Answer<C> : C extends keyof Unlisted ? Unlisted[C] : never;
type ArgumentsOf<C extends Scripted> = C extends Command ? Arguments<C> : Record<string, unknown>;
type Reply<C extends Scripted> = AnswerOf<C> | Refusal;

// A scripted answer is typed by the command's schema, so that a fixture that drifts from the
// records fails to compile.
export type Handler<C extends Scripted> = (
  args: ArgumentsOf<C>,
  headers: IncomingMessage["headers"],
) => Reply<C> | Promise<Reply<C>>;
type AnyHandler = (args: Record<string, unknown>, headers: IncomingMessage["headers"]) => unknown;
/** A call as the page sent it; a raw-body call (an upload) keeps its headers and body length. */
export type Call = { command: string; args: Record<string, unknown>; headers?: IncomingMessage["headers"]; bytes?: number; parts?: number };

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
};

/** A failure as the back end answers it: an error status with the sentence as a JSON string. */
export function refuse(sentence: string, status = 400): Refusal {
  return { status, body: sentence };
}

export class FakeBackend {
  readonly calls: Call[] = [];
  /** Pages served beside the built page's files, by their path: a page saved from the running one. */
  readonly pages = new Map<string, string>();
  private handlers = new Map<string, AnyHandler>();
  private change: ((command: string, answer: unknown) => unknown) | null = null;
  private server: Server | null = null;
  constructor(private readonly dist: string) {}

  on<C extends Scripted>(command: C, handler: Handler<C> | Reply<C>): this {
    this.handlers.set(command, typeof handler === "function" ? (handler as AnyHandler) : () => handler);
    return this;
  }

  /** Changes every answer before it is sent (the command and its answer in, the answer to send out). */
  alter(change: (command: string, answer: unknown) => unknown): this {
    this.change = change;
    return this;
  }

  /** Answers a command with any value at all: for an answer the page must refuse. */
  onAnyAnswer(command: Scripted, answer: unknown): this {
    this.handlers.set(command, () => answer);
    return this;
  }

  reset(): void {
    this.calls.length = 0;
    this.handlers.clear();
    this.pages.clear();
    this.change = null;
  }

  count(command: string): number {
    return this.calls.filter((call) => call.command === command).length;
  }

  async start(): Promise<string> {
    this.server = createServer((req, res) => {
      void this.answer(req).then(({ status, type, body }) => {
        res.writeHead(status, { "content-type": type });
        res.end(body);
      });
    });
    await new Promise<void>((resolve) => this.server!.listen(0, "127.0.0.1", resolve));
    return `http://127.0.0.1:${(this.server.address() as AddressInfo).port}/`;
  }

  async stop(): Promise<void> {
    await new Promise<void>((resolve) => this.server?.close(() => resolve()) ?? resolve());
  }

  /** The files sent in parts, by the page's upload id, until a command takes one or the page drops it. */
  readonly uploads = new Map<string, { total: number; parts: number[]; at: number[] }>();
  // Commands that named an upload still arriving, told of each part and each drop.
  private arrivals = new Set<() => void>();

  private arrived(): void {
    for (const wake of [...this.arrivals]) wake();
  }

  /** As the application: a command may name an upload whose parts still arrive, and waits for the rest. */
  private async whole(id: string): Promise<void> {
    const done = () => {
      const upload = this.uploads.get(id);
      return !upload || upload.parts.reduce((a, b) => a + b, 0) >= upload.total;
    };
    while (!done()) {
      await new Promise<void>((resolve) => {
        const wake = () => {
          this.arrivals.delete(wake);
          resolve();
        };
        this.arrivals.add(wake);
      });
    }
  }

  private async answer(req: IncomingMessage): Promise<{ status: number; type: string; body: string | Buffer }> {
    const url = new URL(req.url ?? "/", "http://fake");
    if (url.pathname.startsWith("/upload/")) {
      // As the application keeps a file sent in parts: the first opening it, within its declared size.
      const id = decodeURIComponent(url.pathname.slice(8));
      if (req.method === "DELETE") {
        this.uploads.delete(id);
        this.arrived();
        return { status: 200, type: "application/json", body: "null" };
      }
      let size = 0;
      for await (const chunk of req) size += (chunk as Buffer).length;
      const offset = Number(req.headers["x-offset"]);
      const total = Number(req.headers["x-total"]);
      const upload = this.uploads.get(id) ?? (offset === 0 ? { total, parts: [], at: [] } : null);
      // A part may pass the one before it, never overlap another.
      const overlaps = upload?.at.some((start, n) => offset < start + upload.parts[n] && start < offset + size) ?? false;
      if (!upload || overlaps || offset + size > total) return { status: 400, type: "application/json", body: JSON.stringify("the part is out of order") };
      upload.parts.push(size);
      upload.at.push(offset);
      this.uploads.set(id, upload);
      this.arrived();
      return { status: 200, type: "application/json", body: "null" };
    }
    if (url.pathname.startsWith("/ipc/")) {
      if (req.method !== "POST") return { status: 405, type: "application/json", body: JSON.stringify("POST only") };
      const command = decodeURIComponent(url.pathname.slice(5));
      const chunks: Buffer[] = [];
      for await (const chunk of req) chunks.push(chunk as Buffer);
      const text = Buffer.concat(chunks).toString("utf8");
      const json = (req.headers["content-type"] ?? "").startsWith("application/json");
      const args = json && text ? JSON.parse(text) : {};
      const staged = req.headers["x-upload-file"];
      if (typeof staged === "string") {
        await this.whole(staged);
        const upload = this.uploads.get(staged);
        this.uploads.delete(staged);
        const { "x-upload-file": _, ...headers } = req.headers;
        const bytes = upload?.parts.reduce((a, b) => a + b, 0) ?? 0;
        if (!upload || bytes !== upload.total) return { status: 400, type: "application/json", body: JSON.stringify("the upload isn't complete") };
        this.calls.push({ command, args, headers, bytes, parts: upload.parts.length });
      } else this.calls.push(json ? { command, args } : { command, args, headers: req.headers, bytes: Buffer.concat(chunks).length });
      const handler = this.handlers.get(command);
      if (!handler) return { status: 400, type: "application/json", body: JSON.stringify(`No such command: ${command}`) };
      const answered = await handler(args, req.headers);
      const answer = this.change ? this.change(command, answered) : answered;
      const framed = answer !== null && typeof answer === "object" && "body" in answer && Object.keys(answer).every((k) => k === "body" || k === "status");
      const status = framed ? ((answer as { status?: number }).status ?? 200) : 200;
      const body = framed ? (answer as { body: unknown }).body : answer;
      return { status, type: "application/json", body: JSON.stringify(body ?? null) };
    }
    const saved = this.pages.get(url.pathname);
    if (saved !== undefined) return { status: 200, type: TYPES[".html"], body: saved };
    const path = normalize(url.pathname === "/" ? "/index.html" : url.pathname);
    if (path.includes("..")) return { status: 404, type: "text/plain", body: "not found" };
    try {
      return { status: 200, type: TYPES[extname(path)] ?? "application/octet-stream", body: await readFile(join(this.dist, path)) };
    } catch {
      return { status: 404, type: "text/plain", body: "not found" };
    }
  }
}
