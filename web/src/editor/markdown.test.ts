import { describe, expect, it } from "vitest";
import { Node as PMNode } from "@tiptap/pm/model";
import { fieldSchema, pageSchema } from "./extensions";
import { markdownCodec, normalizeMarkdown } from "./markdown";

const page = markdownCodec(pageSchema());

// A document as nested node names, text marks in brackets: enough to see what was read.
function outline(node: PMNode): string {
  if (node.isText) return node.marks.length > 0 ? `text[${node.marks.map((m) => m.type.name).join(",")}]` : "text";
  const attrs = node.type.name === "heading" ? String(node.attrs.level) : node.type.name === "orderedList" ? `from ${node.attrs.start}` : node.type.name === "taskItem" ? (node.attrs.checked ? "x" : " ") : "";
  const inner: string[] = [];
  node.forEach((child) => inner.push(outline(child)));
  const name = attrs ? `${node.type.name}<${attrs}>` : node.type.name;
  return inner.length > 0 ? `${name}(${inner.join(" ")})` : name;
}

const read = (md: string) => outline(page.read(md)).replace(/^doc\((.*)\)$/, "$1");

describe("the page editor's Markdown", () => {
  it.each([
    ["a paragraph", "plain words", "paragraph(text)"],
    ["a heading", "# Title", "heading<1>(text)"],
    ["the deepest heading", "###### Six", "heading<6>(text)"],
    ["a quote", "> said", "blockquote(paragraph(text))"],
    ["a bulleted list", "- a\n- b", "bulletList(listItem(paragraph(text)) listItem(paragraph(text)))"],
    ["a list from 3", "3. c\n4. d", "orderedList<from 3>(listItem(paragraph(text)) listItem(paragraph(text)))"],
    ["nested task items", "- [ ] a\n  - [x] b", "taskList(taskItem< >(paragraph(text) taskList(taskItem<x>(paragraph(text)))))"],
    ["a bulleted list nested two spaces", "- a\n  - b\n- c", "bulletList(listItem(paragraph(text) bulletList(listItem(paragraph(text)))) listItem(paragraph(text)))"],
    ["a list nested under a number", "1. a\n   - b", "orderedList<from 1>(listItem(paragraph(text) bulletList(listItem(paragraph(text)))))"],
    ["a fenced block with its language", "```ts\nlet a = 1;\n```", "codeBlock(text)"],
    ["a divider", "---", "horizontalRule"],
    ["a library file on its line", "![photo.png](asset:a1)", "asset"],
    ["a picture inside a line", "see ![x](https://e.com/p.png) here", "paragraph(text inlineImage text)"],
    ["a hard break", "one\ntwo", "paragraph(text hardBreak text)"],
    ["bold", "**b**", "paragraph(text[bold])"],
    ["italic", "*i*", "paragraph(text[italic])"],
    ["strike", "~~s~~", "paragraph(text[strike])"],
    ["code", "`c`", "paragraph(text[code])"],
    ["underline", "++u++", "paragraph(text[underline])"],
    ["a link", "[l](https://x.example)", "paragraph(text[link])"],
    ["marks nested", "***~~++all++~~***", "paragraph(text[bold,italic,strike,underline])"],
    ["marks side by side", "**a** *b* ~~c~~ `d` ++e++", "paragraph(text[bold] text text[italic] text text[strike] text text[code] text text[underline])"],
    ["code holding a backtick", "``a`b``", "paragraph(text[code])"],
    ["code holding two backticks", "`a``b`", "paragraph(text[code])"],
    ["code ending with a backtick", "`` a` ``", "paragraph(text[code])"],
    ["quote around a list", "> - a\n> - b", "blockquote(bulletList(listItem(paragraph(text)) listItem(paragraph(text))))"],
    ["a task list before a fenced block", "- [ ] a\n\n```\ncode\n```", "taskList(taskItem< >(paragraph(text))) codeBlock(text)"],
    ["a done task before a divider", "- [x] a\n\n---", "taskList(taskItem<x>(paragraph(text))) horizontalRule"],
    ["a task list before a paragraph", "- [ ] a\n- [x] b\n\nafter", "taskList(taskItem< >(paragraph(text)) taskItem<x>(paragraph(text))) paragraph(text)"],
    ["task lists inside a quote before a divider", "> - [ ] a\n\n---", "blockquote(taskList(taskItem< >(paragraph(text)))) horizontalRule"],
    ["a task list nested in a list before a fence", "- a\n  - [x] b\n\n```\nc\n```", "bulletList(listItem(paragraph(text) taskList(taskItem<x>(paragraph(text))))) codeBlock(text)"],
  ])("reads and writes back %s", (_case, markdown, shape) => {
    expect(read(markdown)).toBe(shape);
    expect(page.write(page.read(markdown))).toBe(markdown);
  });

  it.each([
    ["marks in their order", "++**a**++", "**++a++**"],
    ["an asset's name without its square brackets", "![[a]b](asset:1)", "![ab](asset:1)"],
    ["four line feeds as one blank line", "a\n\n\n\nb", "a\n\nb"],
    ["non-breaking-space lines dropped", "a\n\n\u00a0\n&nbsp;\n\nb", "a\n\nb"],
    ["an empty source", "", ""],
    ["only blank and non-breaking lines", "  \n\u00a0\n \u00a0 \n\n", ""],
    ["a second ordered list kept apart from a bulleted one", "1. a\n\n- b", "1. a\n\n- b"],
  ])("writes %s", (_case, markdown, written) => {
    expect(page.write(page.read(markdown))).toBe(written);
  });

  it("keeps code text exactly, backticks and all", () => {
    for (const code of ["a`b", "`x`", "a``b", "``", "x`"]) {
      const doc = PMNode.fromJSON(pageSchema(), { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: code, marks: [{ type: "code" }] }] }] });
      const again = page.read(page.write(doc));
      expect(outline(again)).toBe("doc(paragraph(text[code]))");
      expect(again.textContent).toBe(code);
    }
  });

  it("writes nothing for an asset without a source, and an uploading one's key never", () => {
    const doc = PMNode.fromJSON(pageSchema(), {
      type: "doc",
      content: [
        { type: "paragraph", content: [{ type: "text", text: "before" }] },
        { type: "asset", attrs: { src: "", name: "up.png", upload: "k1" } },
        { type: "asset", attrs: { src: "asset:9", name: "done.png", upload: null } },
      ],
    });
    expect(page.write(doc)).toBe("before\n\n![done.png](asset:9)");
  });

  it.each([
    ["two plus signs in a word", "a++b"],
    ["raw HTML", "<b>bold?</b> <img src=x onerror=alert(1)>"],
    ["a table's lines", "| a |\n|---|\n| b |"],
    ["a box outside a task list", "- [ ] a\n- b"],
  ])("reads %s as text and keeps it through a round trip", (_case, markdown) => {
    const once = page.read(markdown);
    const twice = page.read(page.write(once));
    expect(twice.textContent).toBe(once.textContent);
    expect(outline(once)).not.toMatch(/underline|table|image/);
  });
});

describe("the text field's Markdown", () => {
  const field = markdownCodec(fieldSchema("markdown"));

  it("has no task lists or media: a box stays text and a picture its Markdown", () => {
    expect(outline(field.read("- [x] done"))).toBe("doc(bulletList(listItem(paragraph(text))))");
    expect(field.read("- [x] done").textContent).toBe("[x] done");
    expect(field.read("![a](asset:1)").textContent).toBe("![a](asset:1)");
  });
});

describe("normalisation", () => {
  it.each([
    ["trims the ends", "\n\n  a  \n\n", "a"],
    ["keeps two line feeds", "a\n\nb", "a\n\nb"],
    ["turns a blank line of spaces into an empty one", "a\n   \n\n\nb", "a\n\nb"],
    ["reads CR LF as LF", "a\r\n\r\nb", "a\n\nb"],
  ])("%s", (_case, text, normal) => expect(normalizeMarkdown(text)).toBe(normal));
});
