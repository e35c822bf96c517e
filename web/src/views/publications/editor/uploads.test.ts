import { describe, expect, it } from "vitest";
import type { Asset, UploadOutcome } from "../../../ipc/generated";
import { deferred, type Deferred } from "../../../lib/testing";
import { UnreadableFile } from "../../../ipc/bridge";
import { FAILURES, Uploads, type Attach, type UploadRow } from "./uploads";

function asset(id: string): Asset {
  return {
    id,
    kind: "image",
    name: `${id}.png`,
    mime: "image/png",
    bytes: 10,
    purpose: "content",
    shippedAt: null,
    note: null,
    alt: null,
    source: "upload",
    sourceUrl: null,
    tags: [],
    inUse: null,
    createdBy: "u-ada",
    createdAt: 1,
    updatedAt: 1,
  } as Asset;
}

/** A file that claims a size without holding its bytes; an unreadable one fails its read. */
function file(name: string, size = 10, readable = true): File {
  const f = new File(["x"], name, { type: "image/png" });
  Object.defineProperty(f, "size", { value: size });
  const read = readable ? Promise.resolve(new ArrayBuffer(size)) : Promise.reject(new DOMException("gone", "NotReadableError"));
  read.catch(() => undefined);
  Object.defineProperty(f, "arrayBuffer", { value: () => read, configurable: true });
  return f;
}

function setup(attach?: Attach) {
  const sent = new Map<string, Deferred<UploadOutcome>>();
  const order: string[] = [];
  const cancelled: string[] = [];
  const orphaned: string[] = [];
  const stopped: string[] = [];
  let n = 0;
  const uploads = new Uploads(
    {
      // As the bridge does, the file is read as it is handed over, and an abort stops it.
      upload: async (id, f, sending) => {
        sending.signal?.addEventListener("abort", () => stopped.push(id));
        try {
          await f.arrayBuffer();
        } catch {
          throw new UnreadableFile("The file couldn't be read.");
        }
        sending.signal?.throwIfAborted();
        sending.onSent?.(f.size, f.size);
        order.push(id);
        const d = deferred<UploadOutcome>();
        sent.set(id, d);
        return d.promise;
      },
      addChosen: (token) => {
        order.push(token);
        const d = deferred<UploadOutcome>();
        sent.set(token, d);
        return d.promise;
      },
      cancel: async (id) => cancelled.push(id),
      newId: () => `u${++n}`,
    },
    async (_, a) => {
      orphaned.push(a.id);
    },
  );
  if (attach) uploads.attachFor(["draft"], attach);
  const stages = () => uploads.all().map((r) => [r.name, r.stage.stage]);
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { uploads, sent, order, cancelled, orphaned, stopped, stages, settle };
}

describe("the upload manager", () => {
  it("fails a file over 1 GiB at once and never reads or sends it", async () => {
    const { uploads, order, stages, settle } = setup();
    const huge = file("big.mov", 2 * 1024 ** 3);
    Object.defineProperty(huge, "arrayBuffer", { value: () => Promise.reject(new Error("read")) });
    uploads.addFiles("draft", [huge, file("limit.mov", 1024 ** 3)]);
    expect(stages()).toEqual([
      ["big.mov", "failed"],
      ["limit.mov", "uploading"],
    ]);
    await settle();
    expect(order).toEqual(["u2"]);
    expect(uploads.all()[0].stage).toEqual({ stage: "failed", reason: "too-large", sentence: null });
    const big = uploads.all()[0];
    expect(FAILURES["too-large"].long(big)).toBe("It's 2048 MB; the limit is 1 GB. Trim or compress it, then add it again.");
  });

  it("sends two at a time, the next one as soon as one is done, in the order they came", async () => {
    const attached: string[] = [];
    const { uploads, sent, order, stages, settle } = setup(async (a) => {
      attached.push(a.id);
    });
    uploads.addFiles("draft", [file("a.png"), file("b.png"), file("c.png")]);
    expect(stages()).toEqual([
      ["a.png", "uploading"],
      ["b.png", "uploading"],
      ["c.png", "waiting"],
    ]);
    await settle();
    uploads.progress({ upload: "u2", sent: 10, total: 10 });
    expect(stages()[1]).toEqual(["b.png", "saving"]);
    sent.get("u2")!.resolve({ outcome: "added", asset: asset("asset-b") });
    await settle();
    expect(order).toEqual(["u1", "u2", "u3"]);
    expect(attached).toEqual(["asset-b"]);
    expect(stages()).toEqual([
      ["a.png", "uploading"],
      ["c.png", "uploading"],
    ]);
  });

  it("shows a dropped file's sending on, which follows its handing over, as its one bar", async () => {
    const { uploads, settle } = setup();
    uploads.addFiles("draft", [file("a.png", 1000)]);
    await settle();
    // Handed over whole, yet nothing sent on: the bar has not moved.
    expect(uploads.all()[0].stage).toEqual({ stage: "uploading", sent: 0 });
    uploads.progress({ upload: "u1", sent: 500, total: 1000 });
    expect(uploads.all()[0].stage).toEqual({ stage: "uploading", sent: 500 });
    uploads.progress({ upload: "u1", sent: 1000, total: 1000 });
    expect(uploads.all()[0].stage).toEqual({ stage: "saving" });
  });

  it("moves only a row that is uploading with progress", () => {
    const { uploads, stages } = setup();
    uploads.addFiles("draft", [file("a.png"), file("b.png"), file("c.png")]);
    uploads.progress({ upload: "u3", sent: 5, total: 10 });
    uploads.progress({ upload: "u1", sent: 4, total: 10 });
    expect(uploads.all().map((r) => r.stage)).toEqual([{ stage: "uploading", sent: 4 }, { stage: "uploading", sent: 0 }, { stage: "waiting" }]);
    expect(stages()[2]).toEqual(["c.png", "waiting"]);
  });

  it.each<[string, UploadOutcome | Error, UploadRow["stage"] | "gone"]>([
    ["a refusal of the command", new Error("The library is full."), { stage: "failed", reason: "refused", sentence: "The library is full." }],
    ["an unreachable server", { outcome: "failed", failure: { reason: "unreachable" } }, { stage: "failed", reason: "unreachable", sentence: null }],
    ["a refused file", { outcome: "failed", failure: { reason: "refused", message: "Not a picture." } }, { stage: "failed", reason: "refused", sentence: "Not a picture." }],
    ["a cancelled upload", { outcome: "failed", failure: { reason: "cancelled" } }, "gone"],
  ])("ends on %s", async (_, answer, stage) => {
    const { uploads, sent, settle } = setup();
    uploads.addFiles("draft", [file("a.png")]);
    await settle();
    if (answer instanceof Error) sent.get("u1")!.reject(answer);
    else sent.get("u1")!.resolve(answer);
    await settle();
    expect(stage === "gone" ? uploads.all() : uploads.all()[0].stage).toEqual(stage === "gone" ? [] : stage);
  });

  it("retries a failed transfer from the start and an attach alone once uploaded", async () => {
    let refuse = true;
    const attached: string[] = [];
    const { uploads, sent, order, settle } = setup(async (a) => {
      if (refuse) throw new Error("The draft is gone.");
      attached.push(a.id);
    });
    uploads.addFiles("draft", [file("a.png"), file("b.png")]);
    await settle();
    sent.get("u1")!.resolve({ outcome: "failed", failure: { reason: "server-failed" } });
    sent.get("u2")!.resolve({ outcome: "added", asset: asset("asset-b") });
    await settle();
    expect(uploads.all().map((r) => r.stage)).toEqual([
      { stage: "failed", reason: "server-failed", sentence: null },
      { stage: "failed", reason: "not-attached", sentence: "The draft is gone." },
    ]);
    refuse = false;
    uploads.retry("u1");
    uploads.retry("u2");
    await settle();
    expect(order).toEqual(["u1", "u2", "u1"]);
    expect(attached).toEqual(["asset-b"]);
    expect(uploads.all().map((r) => r.stage.stage)).toEqual(["uploading"]);
  });

  it("offers no retry where retrying cannot help", () => {
    const { uploads } = setup();
    uploads.addFiles("draft", [file("big.mov", 2 * 1024 ** 3)]);
    uploads.retry("u1");
    expect(uploads.all()[0].stage.stage).toBe("failed");
    expect(Object.entries(FAILURES).filter(([, f]) => f.retry).map(([reason]) => reason)).toEqual(["unreachable", "server-failed", "not-attached"]);
  });

  it("cancels what is on its way or came from the dialog when removed, and forgets its answer", async () => {
    const attached: string[] = [];
    const { uploads, sent, cancelled, order, settle } = setup(async (a) => {
      attached.push(a.id);
    });
    uploads.addFiles("draft", [file("a.png"), file("b.png"), file("big.mov", 2 * 1024 ** 3)]);
    await settle();
    uploads.addChosen("draft", [{ token: "t1", name: "c.png", mime: "image/png", bytes: 10 }]);
    uploads.remove("u1");
    uploads.remove("u3");
    uploads.remove("t1");
    await settle();
    expect(cancelled).toEqual(["u1", "t1"]);
    // The chosen file took the freed place before it was removed.
    expect(order).toEqual(["u1", "u2", "t1"]);
    sent.get("u1")!.resolve({ outcome: "added", asset: asset("asset-a") });
    await settle();
    expect(attached).toEqual([]);
    expect(uploads.all().map((r) => r.name)).toEqual(["b.png"]);
  });

  it("stops handing over a file removed meanwhile, and fails one that cannot be read", async () => {
    const { uploads, order, cancelled, stopped, stages, settle } = setup();
    uploads.addFiles("draft", [file("a.png"), file("moved.png", 10, false), file("c.png")]);
    uploads.remove("u1");
    await settle();
    expect(cancelled).toEqual(["u1"]);
    expect(stopped).toEqual(["u1"]);
    expect(order).toEqual(["u3"]);
    expect(stages()).toEqual([
      ["moved.png", "failed"],
      ["c.png", "uploading"],
    ]);
    expect(uploads.all()[0].stage).toEqual({ stage: "failed", reason: "unreadable", sentence: null });
  });

  it("hands an asset whose draft page is closed to the owner's fallback", async () => {
    const { uploads, sent, orphaned, settle } = setup();
    uploads.addFiles("p-closed", [file("a.png")]);
    await settle();
    sent.get("u1")!.resolve({ outcome: "added", asset: asset("asset-a") });
    await settle();
    expect(orphaned).toEqual(["asset-a"]);
    expect(uploads.all()).toEqual([]);
  });
});
