// The media library as the back end answers it, and the files the scheme would serve.
import type { BrowserContext, Route } from "playwright-core";
import type { Asset, Ref } from "../src/ipc/generated";

export const NOW = Date.now();
const DAY = 86_400_000;

/** Local storage that opens the window on a Content page. */
export function atContent(page: "assets" | "refs" | "ideas"): Record<string, string> {
  return {
    "remembered:screen": JSON.stringify("content"),
    "remembered:pages": JSON.stringify({ leads: "leads", content: page, work: "mine", settings: "account" }),
  };
}

export function asset(id: string, name: string, mime: string, more: Partial<Asset> = {}): Asset {
  const kind = mime.startsWith("image/") ? "image" : mime.startsWith("video/") ? "video" : "file";
  return {
    id, kind, name, mime, bytes: 2048, purpose: "content", shippedAt: null, note: null, alt: null, source: "upload", sourceUrl: null,
    tags: [], inUse: null, createdBy: "u-ada", createdAt: NOW - DAY * 40, updatedAt: NOW - DAY * 40, ...more,
  };
}

/** A silent WAV of the given length: a real media file with a known duration for the player. */
export function silence(seconds: number): Buffer {
  const rate = 8000;
  const data = rate * seconds;
  const wav = Buffer.alloc(44 + data, 0x80);
  wav.write("RIFF", 0);
  wav.writeUInt32LE(36 + data, 4);
  wav.write("WAVEfmt ", 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate, 28);
  wav.writeUInt16LE(1, 32);
  wav.writeUInt16LE(8, 34);
  wav.write("data", 36);
  wav.writeUInt32LE(data, 40);
  return wav;
}

export type Served = { status?: number; type?: string; body: string | Buffer };

/**
 * Serves the application's file addresses in the test browser, which knows no such scheme: the
 * page's requests for them go to the fake's origin under /files/, answered from `files` by id.
 */
export async function serveFiles(context: BrowserContext, origin: string, files: Record<string, Served>): Promise<void> {
  await context.addInitScript(() => {
    const original = window.fetch.bind(window);
    window.fetch = (input, init) => {
      const address = typeof input === "string" ? input : input instanceof URL ? input.href : input.url;
      return original(address.startsWith("quorvel://localhost/") ? `/files/${address.slice("quorvel://localhost/".length)}` : input, init);
    };
  });
  await context.route(`${origin}files/**`, (route) => {
    const id = decodeURIComponent(new URL(route.request().url()).pathname.slice("/files/".length));
    const file = files[id];
    if (!file) return route.fulfill({ status: 404, body: "nothing at that address" });
    return route.fulfill({ status: file.status ?? 200, contentType: file.type, body: file.body, headers: { "access-control-allow-origin": "*" } });
  });
}

/** Answers a media request as the scheme does, with byte ranges, so that the player can seek. */
export function fulfilRange(route: Route, body: Buffer, type: string): Promise<void> {
  const asked = /^bytes=(\d+)-(\d*)$/.exec(route.request().headers()["range"] ?? "");
  const common = { "accept-ranges": "bytes", "access-control-allow-origin": "*" };
  if (!asked) return route.fulfill({ status: 200, contentType: type, body, headers: common });
  const start = Number(asked[1]);
  const end = asked[2] ? Math.min(Number(asked[2]), body.length - 1) : body.length - 1;
  return route.fulfill({
    status: 206,
    contentType: type,
    body: body.subarray(start, end + 1),
    headers: { ...common, "content-range": `bytes ${start}-${end}/${body.length}` },
  });
}

export function savedRef(id: string, kind: Ref["kind"], more: Partial<Ref> = {}): Ref {
  return {
    id, kind, urn: null, url: null, assetId: null, file: null, source: null,
    author: { name: null, url: null, pictureUrl: null, headline: null }, context: null, text: null, media: [],
    counts: { reactions: null, comments: null, reposts: null }, posted: null, title: null, site: null, imageUrl: null,
    pageLength: null, pageUrl: null, activityId: null, note: null, tags: [], savedBy: "u-ada", createdAt: NOW - DAY * 40, updatedAt: NOW - DAY * 40, ...more,
  };
}
