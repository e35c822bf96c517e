import { describe, expect, it } from "vitest";
import { matchingEntries, slashEntries } from "./slash";

const titles = (query: string, library = true) => matchingEntries(slashEntries(library), query).map((entry) => entry.title);

describe("the slash menu's filter", () => {
  it.each([
    ["", true, ["Text", "Heading 1", "Heading 2", "Heading 3", "Bulleted list", "Numbered list", "To-do list", "Quote", "Code", "Divider", "Image or video", "File"]],
    ["", false, ["Text", "Heading 1", "Heading 2", "Heading 3", "Bulleted list", "Numbered list", "To-do list", "Quote", "Code", "Divider"]],
    ["h2", true, ["Heading 2"]],
    ["todo", true, ["To-do list"]],
    ["do", true, ["To-do list", "File"]],
    ["HEAD", true, ["Heading 1", "Heading 2", "Heading 3"]],
    ["li", true, ["Bulleted list", "Numbered list", "To-do list", "Divider", "Image or video", "File"]],
    ["pdf", true, ["File"]],
    ["pdf", false, []],
    ["ist", true, []],
  ])("%j (library %s) keeps %j", (query, library, expected) => expect(titles(query, library)).toEqual(expected));
});
