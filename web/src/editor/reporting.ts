// When an editor reports its text: after the frame that draws a change, not within it, as writing
// a long document's Markdown on every key would hold that frame back. Keys typed before the report
// goes out make one report.

export class LaterReport {
  private work: (() => void) | null = null;
  private frame = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private fallback: ReturnType<typeof setTimeout> | null = null;

  get pending(): boolean {
    return this.work !== null;
  }

  /** Asks for `work` after the next frame; a later ask replaces an earlier one not yet run. */
  ask(work: () => void): void {
    const first = this.work === null;
    this.work = work;
    if (!first) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.timer = setTimeout(() => this.flush(), 0);
    });
    // A page that draws no frames (hidden) still reports.
    this.fallback = setTimeout(() => this.flush(), 200);
  }

  /** Runs what waits now: before the text is read elsewhere (a blur, a submit, the editor going away). */
  flush(): void {
    const work = this.work;
    this.cancel();
    work?.();
  }

  cancel(): void {
    this.work = null;
    if (this.frame) cancelAnimationFrame(this.frame);
    if (this.timer) clearTimeout(this.timer);
    if (this.fallback) clearTimeout(this.fallback);
    this.frame = 0;
    this.timer = null;
    this.fallback = null;
  }
}
