import { describe, expect, it } from "vitest";
import * as Y from "yjs";
import { z } from "zod";
import { cameFromOutside, newestRecord, offerRecord, pushSave, savesOf } from "./parts";

describe("telling a save from an outside change", () => {
  const rewrite = (text: string) => text.replace(/^\* /gm, "- ");
  it.each<[string, string, string | null, string[], boolean]>([
    ["what this editor produced last", "draft two", "draft two", [], false],
    ["a text another page saved from the room", "draft two", "draft one", ["draft one", "draft two"], false],
    ["a text as the editor writes it back is among the saves", "* item", "other", ["- item"], false],
    ["a text the agent wrote", "agent's draft", "draft one", ["draft one"], true],
    ["a text before the editor produced anything", "saved", null, [], true],
  ])("%s", (_, saved, produced, saves, outside) => {
    expect(cameFromOutside(saved, produced, saves, rewrite)).toBe(outside);
  });

  it("keeps only the last 20 saves, newest last", () => {
    const doc = new Y.Doc();
    for (let i = 1; i <= 23; i++) pushSave(doc, "page", `save ${i}`);
    const saves = savesOf(doc, "page").toArray();
    expect(saves).toHaveLength(20);
    expect([saves[0], saves[19]]).toEqual(["save 4", "save 23"]);
    expect(savesOf(doc, "title").length).toBe(0);
  });
});

describe("the latest record", () => {
  const Idea = z.strictObject({ id: z.string(), title: z.string(), updatedAt: z.int() });
  const fetched = { id: "i1", title: "fetched", updatedAt: 100 };
  it.each<[string, unknown, string]>([
    ["nothing in the room", undefined, "fetched"],
    ["a newer record in the room", JSON.stringify({ id: "i1", title: "newer", updatedAt: 200 }), "newer"],
    ["an older record in the room", JSON.stringify({ id: "i1", title: "older", updatedAt: 50 }), "fetched"],
    ["a record of another id", JSON.stringify({ id: "i2", title: "other", updatedAt: 200 }), "fetched"],
    ["text that is not JSON", "{nope", "fetched"],
    ["a record failing the schema", JSON.stringify({ id: "i1", title: 3, updatedAt: 200 }), "fetched"],
  ])("with %s", (_, latest, title) => {
    expect(newestRecord(fetched, latest, Idea).title).toBe(title);
  });

  it("is written to the room only when not older than the one there", () => {
    const doc = new Y.Doc();
    offerRecord(doc, { id: "i1", title: "second", updatedAt: 200 }, Idea);
    offerRecord(doc, { id: "i1", title: "first", updatedAt: 100 }, Idea);
    expect(JSON.parse(doc.getMap<string>("item").get("latest")!).title).toBe("second");
    offerRecord(doc, { id: "i1", title: "second again", updatedAt: 200 }, Idea);
    expect(JSON.parse(doc.getMap<string>("item").get("latest")!).title).toBe("second again");
  });
});

