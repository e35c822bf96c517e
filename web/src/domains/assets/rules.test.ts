import { describe, expect, it } from "vitest";
import { dateGroup, detailLine, emptyLibrary, groupByDate, moreCharacters, previewKind } from "./rules";

// A Wednesday at half past two in the afternoon, local time.
const NOW = new Date(2026, 2, 18, 14, 30);
const at = (days: number, hour: number, minute = 0) => new Date(2026, 2, 18 - days, hour, minute).getTime();

describe("the library's rules", () => {
  it.each([
    [at(0, 0), "Today"],
    [at(1, 23, 59), "Yesterday"],
    [at(1, 0), "Yesterday"],
    [at(2, 23), "Last 7 days"],
    [at(6, 0), "Last 7 days"],
    [at(7, 23, 59), "Last 30 days"],
    [at(29, 0), "Last 30 days"],
    [at(30, 23, 59), "Older"],
  ])("a moment at %d falls in %s", (moment, group) => expect(dateGroup(moment, NOW)).toBe(group));

  it("groups in the groups' order, keeping each group's order and leaving empty ones out", () => {
    const items = [at(40, 9), at(0, 9), at(3, 9), at(0, 8)];
    expect(groupByDate(items, (x) => x, NOW)).toEqual([
      { group: "Today", items: [at(0, 9), at(0, 8)] },
      { group: "Last 7 days", items: [at(3, 9)] },
      { group: "Older", items: [at(40, 9)] },
    ]);
  });

  it.each([
    ["image/png", "a.bin", "image"],
    ["video/mp4", "a", "video"],
    ["audio/mpeg", "a", "audio"],
    ["application/pdf", "deck.pdf", "none"],
    ["text/csv; charset=utf-8", "a", "text"],
    ["application/json", "a", "text"],
    ["application/geo+json", "a", "text"],
    ["application/xml", "a", "text"],
    ["image/svg+xml", "a.svg", "image"],
    ["application/atom+xml", "a", "text"],
    ["application/octet-stream", "NOTES.MD", "text"],
    ["application/octet-stream", "build.log", "text"],
    ["", "events.ics", "text"],
    ["application/octet-stream", "archive.zip", "none"],
    ["application/octet-stream", ".env", "none"],
    ["application/octet-stream", "Makefile", "none"],
  ])("%s named %s previews as %s", (mime, name, kind) => expect(previewKind(mime, name)).toBe(kind));

  it.each([
    [2048, "deck.pdf", "2 KB · PDF"],
    [5 * 1024 * 1024, "clip.final.mov", "5.0 MB · MOV"],
    [10, "README", "1 KB"],
  ])("%d bytes named %s read %s", (bytes, name, line) => expect(detailLine(bytes, name)).toBe(line));

  it("counts the rest of a cut text with US thousands separators", () => {
    expect(moreCharacters(50_000)).toBe("… (50,000 more characters: download it to read it all)");
    expect(moreCharacters(1_234_567)).toBe("… (1,234,567 more characters: download it to read it all)");
  });

  it.each([
    ["all", true, "No assets match"],
    ["video", true, "No assets match"],
    ["video", false, "No videos yet"],
    ["all", false, "Your library is empty"],
  ] as const)("the empty library for %s (narrowed: %s) is titled %s", (kind, narrowed, title) =>
    expect(emptyLibrary(kind, narrowed).title).toBe(title));
});
