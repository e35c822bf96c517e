import { describe, expect, it } from "vitest";
import type { Diff } from "../../../ipc/generated";
import { relativePast } from "../../../lib/format";
import { progressLine, startOverTitle, statusLine, type Namer } from "./status";

const NOW = 1_800_000_000_000;
const ago = (ms: number) => relativePast(NOW - ms, NOW);
const who: Namer = (id) => (id === "me" ? { mine: true, name: "Me" } : id === "ann" ? { mine: false, name: "Ann" } : { mine: false, name: "a former member" });

function diff(change: Partial<Diff>): Diff {
  return {
    id: "d1", repositoryId: "r1", number: 7, headSha: "h", baseSha: "b", status: "built", startedBy: "me", leasedOn: null, heardAt: null, leaseUntil: null, attempts: 1,
    layers: [], groups: [], files: 0, truncated: false, error: null, supersededBy: null, createdAt: NOW - 3_600_000, updatedAt: NOW - 120_000, ...change,
  };
}

describe("the status sentence", () => {
  it.each([
    [null, "Not prepared for review yet.", "plain"],
    [diff({ status: "superseded" }), "Not prepared for review yet.", "plain"],
    [diff({ status: "failed" }), "Couldn't prepare it.", "danger"],
    [diff({ status: "failed", error: "no layers file" }), "Couldn't prepare it: no layers file", "danger"],
    [diff({}), `Prepared by your desktop · ${ago(120_000)}`, "plain"],
    [diff({ startedBy: "ann" }), `Prepared by Ann's desktop · ${ago(120_000)}`, "plain"],
    [diff({ status: "building", startedBy: "ann", leasedOn: "ann-laptop", leaseUntil: NOW + 60_000 }), `Ann is preparing it on ann-laptop · ${ago(3_600_000)}`, "plain"],
    [diff({ status: "building", leaseUntil: NOW + 60_000 }), `You're preparing it · ${ago(3_600_000)}`, "plain"],
    [diff({ status: "building", startedBy: "gone", leaseUntil: NOW - 1, heardAt: NOW - 300_000 }), `Waiting for a former member's desktop · ${ago(300_000)}`, "plain"],
    [diff({ status: "waiting" }), `Waiting for your desktop · ${ago(3_600_000)}`, "plain"],
  ])("%#: %s", (latest, text, tone) => {
    expect(statusLine(latest, who, NOW)).toEqual({ text, tone });
  });

  it("says the progress and whose preparing a start-over stops", () => {
    expect(progressLine({ diff: "d1", step: "", read: 0, patches: 10 })).toBe("Preparing");
    expect(progressLine({ diff: "d1", step: "Reading patches", read: 3, patches: 10 })).toBe("Reading patches · read 3 of 10");
    expect(startOverTitle(diff({ startedBy: "ann" }), who)).toBe("Stop Ann's and start over?");
    expect(startOverTitle(diff({}), who)).toBe("Stop yours and start over?");
    expect(startOverTitle(null, who)).toBe("Start over?");
  });
});
