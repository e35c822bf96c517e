// One queue per draft: its server calls run one after another, and the count of calls running
// drives the "Saving…" mark. Once the draft is deleted, calls still queued do nothing.

/** The owner key of a draft before its first save. */
export const UNSAVED_PREFIX = "unsaved-";

export class CallQueue {
  private tail: Promise<unknown> = Promise.resolve();
  private count = 0;
  private stopped = false;
  private listeners = new Set<() => void>();

  get running(): number {
    return this.count;
  }

  watch(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Runs the call after every call queued before it; answers its result, or undefined once stopped. */
  run<T>(call: () => Promise<T>): Promise<T | undefined> {
    this.count += 1;
    this.tell();
    const result = this.tail.then(async () => {
      if (this.stopped) return undefined;
      return call();
    });
    this.tail = result.catch(() => undefined).finally(() => {
      this.count -= 1;
      this.tell();
    });
    return result;
  }

  /** Waits for every call queued so far. */
  idle(): Promise<void> {
    return this.tail.then(() => undefined);
  }

  stop(): void {
    this.stopped = true;
  }

  private tell(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
