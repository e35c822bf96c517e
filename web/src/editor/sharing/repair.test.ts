// Shared content that concurrent changes left in a shape no editor makes, made to fit the schema:
// what holds nothing goes, what is missing is filled in, what stands in the wrong place is wrapped,
// and only what holds text and fits nowhere goes, and is answered.
import { describe, expect, it } from "vitest";
import type { Node as PMNode } from "@tiptap/pm/model";
import * as Y from "yjs";
import { pageSchema } from "../extensions";
import { markdownCodec } from "../markdown";
import { fitted, readShared, restoreMoves, writtenBy } from "./repair";

const schema = pageSchema();
const codec = markdownCodec(schema);
const { nodes } = schema;
const p = (text = "") => nodes.paragraph.create(null, text ? schema.text(text) : null);
const item = (...content: PMNode[]) => nodes.listItem.create(null, content);
const doc = (...content: PMNode[]) => nodes.doc.create(null, content);

describe("shared content made to fit", () => {
  it.each<[string, PMNode, string]>([
    ["a list left without items goes", doc(p("pane"), nodes.bulletList.create(null, []), p()), "pane"],
    ["a quote left empty goes", doc(nodes.blockquote.create(null, []), p("after")), "after"],
    ["an item without its first paragraph gets one", doc(nodes.bulletList.create(null, [item(nodes.bulletList.create(null, [item(p("nested"))]))])), "- \n  - nested"],
    ["a paragraph straight inside a list is made an item", doc(nodes.bulletList.create(null, [item(p("one")), p("two")])), "- one\n- two"],
    ["an empty document holds a paragraph", doc(), ""],
  ])("%s", (_case, broken, markdown) => {
    expect(() => broken.check()).toThrow();
    const { doc: fit, dropped } = fitted(broken);
    expect(() => fit.check()).not.toThrow();
    expect(codec.write(fit)).toBe(markdown);
    expect(dropped).toEqual([]);
  });

  it("answers what holds text and fits nowhere", () => {
    const task = nodes.taskItem.create({ checked: false }, [p("a task")]);
    const { doc: fit, dropped } = fitted(doc(nodes.bulletList.create(null, [item(p("one")), task])));
    expect(() => fit.check()).not.toThrow();
    expect(dropped.map((node) => node.textContent)).toEqual(["a task"]);
  });

  it("leaves a document that fits as it is", () => {
    const fine = codec.read("para\n\n- one\n  - two\n\n> q");
    expect(fitted(fine).doc).toBe(fine);
  });
});

describe("a moved block whose new place was deleted", () => {
  it("comes back where it stood, in a list of its own when its list holds nothing else", () => {
    const shared = new Y.Doc();
    const fragment = shared.getXmlFragment("page");
    const list = new Y.XmlElement("bulletList");
    const from = new Y.XmlElement("listItem");
    const to = new Y.XmlElement("listItem");
    const para = new Y.XmlElement("paragraph");
    para.insert(0, [new Y.XmlText("pane")]);
    const host = new Y.XmlElement("listItem");
    fragment.insert(0, [para, list]);
    list.insert(0, [host, from]);
    host.insert(0, [to]);
    const around = [
      { type: list as Y.XmlFragment, name: "bulletList", attrs: {} },
      { type: fragment, name: "doc", attrs: {} },
    ];
    // The block was moved into `host`, which a concurrent change deleted with it.
    list.delete(0, 2);
    const read = readShared(fragment, schema);
    const moved = item(p("two"));
    const { doc: restored, lost } = restoreMoves(read.doc, [{ from, to, node: moved, around }], (type) => read.nodes.get(type));
    expect(lost).toEqual([]);
    expect(codec.write(fitted(restored).doc)).toBe("pane\n\n- two");
  });
});

describe("a member's own letters", () => {
  it("are told apart from another member's", () => {
    const mine = new Y.Doc();
    mine.clientID = 1;
    const theirs = new Y.Doc();
    theirs.clientID = 2;
    const element = new Y.XmlElement("paragraph");
    element.insert(0, [new Y.XmlText("theirs")]);
    theirs.getXmlFragment("page").insert(0, [element]);
    Y.applyUpdate(mine, Y.encodeStateAsUpdate(theirs));
    const held = mine.getXmlFragment("page").get(0) as Y.XmlElement;
    expect(writtenBy(held, 1)).toBe(false);
    (held.get(0) as Y.XmlText).insert(0, "my ");
    expect(writtenBy(held, 1)).toBe(true);
  });
});

describe("shared content of a kind this page does not know", () => {
  it("is read as unknown, so that no repair writes over it", () => {
    const shared = new Y.Doc();
    const fragment = shared.getXmlFragment("page");
    const known = new Y.XmlElement("paragraph");
    known.insert(0, [new Y.XmlText("kept")]);
    const newer = new Y.XmlElement("callout");
    newer.insert(0, [new Y.XmlText("from a newer page")]);
    fragment.insert(0, [known, newer]);
    const read = readShared(fragment, schema);
    expect(read.unknown).toBe(true);
    expect(codec.write(read.doc)).toBe("kept");
    expect(readShared(shared.getXmlFragment("other"), schema).unknown).toBe(false);
  });
});
