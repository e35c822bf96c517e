// The page's one upload manager: files dropped, pasted or chosen for a draft go to the library two
// at a time, then to their draft. Rows belong to their owner (a draft's id, or the key a draft has
// until its first save) and outlive the draft page, so they show again when the draft reopens.
import { useSyncExternalStore } from "react";
import { z } from "zod";
import type { Asset, UploadOutcome } from "../../../ipc/generated";
import { sentenceOf } from "../../../ipc/call";
import { UnreadableFile, type Sending } from "../../../ipc/bridge";

export const MAX_BYTES = 1_073_741_824;
const AT_ONCE = 2;

export type FailureReason = "too-large" | "unreadable" | "unreachable" | "server-failed" | "refused" | "signed-out" | "not-attached";

export type Stage =
  | { stage: "waiting" }
  | { stage: "uploading"; sent: number }
  | { stage: "saving" }
  | { stage: "attaching" }
  | { stage: "failed"; reason: FailureReason; sentence: string | null };

type Source = { kind: "dropped"; file: File } | { kind: "chosen"; token: string };

export type UploadRow = {
  id: string;
  owner: string;
  name: string;
  mime: string;
  bytes: number;
  source: Source;
  stage: Stage;
  asset: Asset | null;
};

/** How the rows reach the back end; the page's own uses the asset commands. */
export type Transfers = {
  /** Sends the file in parts, telling how much the application holds, then uploads it. */
  upload: (id: string, file: File, sending: Sending) => Promise<UploadOutcome>;
  addChosen: (token: string) => Promise<UploadOutcome>;
  cancel: (id: string) => Promise<unknown>;
  newId: () => string;
};

/** Hands an uploaded asset to its draft; throws the sentence when it could not be attached. */
export type Attach = (asset: Asset) => Promise<void>;

/** Reached when no draft page of the owner is open. */
export type Orphan = (owner: string, asset: Asset) => Promise<void>;

export type Failure = { short: string; long: (row: UploadRow) => string; retry: boolean };

export const FAILURES: Record<FailureReason, Failure> = {
  "too-large": {
    short: "Too large",
    long: (row) => `It's ${Math.round(row.bytes / (1024 * 1024))} MB; the limit is 1 GB. Trim or compress it, then add it again.`,
    retry: false,
  },
  unreadable: { short: "Can't be read", long: () => "Quorvel can't open it: it may have been moved or deleted. Add it again from where it is now.", retry: false },
  unreachable: { short: "Upload stopped", long: () => "Quorvel couldn't reach its server. Check your connection, then retry.", retry: true },
  "server-failed": { short: "Didn't upload", long: () => "Quorvel's server had a problem storing it. Retry in a minute.", retry: true },
  refused: { short: "Not added", long: (row) => (row.stage.stage === "failed" ? (row.stage.sentence ?? "") : ""), retry: false },
  "signed-out": { short: "Not added", long: () => "You're signed out. Sign in again, then add it.", retry: false },
  "not-attached": { short: "Not in the post yet", long: (row) => (row.stage.stage === "failed" ? (row.stage.sentence ?? "") : ""), retry: true },
};

export const UploadProgress = z.strictObject({ upload: z.string(), sent: z.int().min(0), total: z.int().min(0) });
export type UploadProgress = z.output<typeof UploadProgress>;

/** A row still on its way: the draft cannot be scheduled until none is. */
export function inFlight(row: UploadRow): boolean {
  return row.stage.stage !== "failed";
}

export class Uploads {
  private rows: UploadRow[] = [];
  private listeners = new Set<() => void>();
  private attachers = new Map<string, Attach>();
  // The dropped files still being handed to the application, each stopped when its row goes.
  private handing = new Map<string, AbortController>();

  constructor(
    private readonly transfers: Transfers,
    private readonly orphan: Orphan,
  ) {}

  /** The rows as one value that changes whenever a row does. */
  all(): readonly UploadRow[] {
    return this.rows;
  }

  watch(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** The draft page's add-files step for its owners while it is open. */
  attachFor(owners: readonly string[], attach: Attach): () => void {
    for (const owner of owners) this.attachers.set(owner, attach);
    return () => {
      for (const owner of owners) if (this.attachers.get(owner) === attach) this.attachers.delete(owner);
    };
  }

  addFiles(owner: string, files: readonly File[]): void {
    for (const file of files) {
      this.push({ id: this.transfers.newId(), owner, name: file.name, mime: file.type, bytes: file.size, source: { kind: "dropped", file } });
    }
    this.pump();
  }

  addChosen(owner: string, chosen: readonly { token: string; name: string; mime: string; bytes: number }[]): void {
    for (const file of chosen) {
      this.push({ id: file.token, owner, name: file.name, mime: file.mime, bytes: file.bytes, source: { kind: "chosen", token: file.token } });
    }
    this.pump();
  }

  /**
   * An `upload-progress` event: only a row that is uploading moves. A dropped file is sent on to the
   * server as it is handed to the application, so the server's count is its one bar.
   */
  progress({ upload, sent, total }: UploadProgress): void {
    const row = this.find(upload);
    if (!row || row.stage.stage !== "uploading") return;
    this.set(upload, { stage: sent >= total ? { stage: "saving" } : { stage: "uploading", sent } });
  }

  retry(id: string): void {
    const row = this.find(id);
    if (!row || row.stage.stage !== "failed" || !FAILURES[row.stage.reason].retry) return;
    if (row.asset) {
      void this.attach(id, row.asset);
      return;
    }
    this.set(id, { stage: { stage: "waiting" } });
    this.pump();
  }

  remove(id: string): void {
    const row = this.find(id);
    if (!row) return;
    this.rows = this.rows.filter((r) => r.id !== id);
    this.tell();
    this.handing.get(id)?.abort();
    const moving = row.stage.stage === "uploading" || row.stage.stage === "saving";
    if (moving || row.source.kind === "chosen") void this.transfers.cancel(id).catch(() => undefined);
    this.pump();
  }

  private push(row: Omit<UploadRow, "stage" | "asset">): void {
    const stage: Stage = row.bytes > MAX_BYTES ? { stage: "failed", reason: "too-large", sentence: null } : { stage: "waiting" };
    this.rows = [...this.rows, { ...row, stage, asset: null }];
    this.tell();
  }

  private pump(): void {
    let moving = this.rows.filter((r) => r.stage.stage === "uploading" || r.stage.stage === "saving").length;
    for (const row of this.rows) {
      if (moving >= AT_ONCE) break;
      if (row.stage.stage !== "waiting") continue;
      moving += 1;
      void this.send(row);
    }
  }

  private async send(row: UploadRow): Promise<void> {
    this.set(row.id, { stage: { stage: "uploading", sent: 0 } });
    let outcome: UploadOutcome | { outcome: "thrown"; sentence: string };
    try {
      if (row.source.kind === "dropped") {
        const handing = new AbortController();
        this.handing.set(row.id, handing);
        try {
          outcome = await this.transfers.upload(row.id, row.source.file, { signal: handing.signal });
        } finally {
          this.handing.delete(row.id);
        }
      } else {
        outcome = await this.transfers.addChosen(row.source.token);
      }
    } catch (error) {
      if (error instanceof UnreadableFile) {
        if (this.find(row.id)) this.set(row.id, { stage: { stage: "failed", reason: "unreadable", sentence: null } });
        this.pump();
        return;
      }
      outcome = { outcome: "thrown", sentence: sentenceOf(error) };
    }
    if (!this.find(row.id)) {
      this.pump();
      return;
    }
    if (outcome.outcome === "thrown") {
      this.set(row.id, { stage: { stage: "failed", reason: "refused", sentence: outcome.sentence } });
    } else if (outcome.outcome === "failed") {
      const failure = outcome.failure;
      if (failure.reason === "cancelled") this.forget(row.id);
      else this.set(row.id, { stage: { stage: "failed", reason: failure.reason, sentence: failure.reason === "refused" ? failure.message : null } });
    } else {
      // Attaching takes no transfer's place: the next file starts now.
      this.set(row.id, { asset: outcome.asset, stage: { stage: "attaching" } });
      this.pump();
      await this.attach(row.id, outcome.asset);
      return;
    }
    this.pump();
  }

  private async attach(id: string, asset: Asset): Promise<void> {
    const row = this.find(id);
    if (!row) return;
    this.set(id, { stage: { stage: "attaching" } });
    try {
      const attach = this.attachers.get(row.owner);
      if (attach) await attach(asset);
      else await this.orphan(row.owner, asset);
      this.forget(id);
    } catch (error) {
      if (this.find(id)) this.set(id, { stage: { stage: "failed", reason: "not-attached", sentence: sentenceOf(error) } });
    }
  }

  private find(id: string): UploadRow | undefined {
    return this.rows.find((r) => r.id === id);
  }

  private set(id: string, change: Partial<UploadRow>): void {
    this.rows = this.rows.map((r) => (r.id === id ? { ...r, ...change } : r));
    this.tell();
  }

  private forget(id: string): void {
    this.rows = this.rows.filter((r) => r.id !== id);
    this.tell();
  }

  private tell(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

/** The rows of the given owners, as the draft page shows them. */
export function useUploadRows(uploads: Uploads, owners: readonly string[]): UploadRow[] {
  const all = useSyncExternalStore(
    (tell) => uploads.watch(tell),
    () => uploads.all(),
  );
  return all.filter((row) => owners.includes(row.owner));
}
