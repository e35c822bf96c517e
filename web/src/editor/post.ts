// The plain forms of the text field: a `line` is one paragraph's text; a `post` is one line per
// paragraph, bulleted items written "• " and numbered ones counted from their list's start.
import type { JSONContent } from "@tiptap/core";
import type { Node as PMNode } from "@tiptap/pm/model";

const BULLET = /^(?:•|\*|-) (.*\S.*)$/;
const NUMBERED = /^(\d+)[.)] (.*)$/;

function paragraph(text: string): JSONContent {
  return text.length === 0 ? { type: "paragraph" } : { type: "paragraph", content: [{ type: "text", text }] };
}

/** Line breaks, typed or pasted, become spaces. */
export function oneLine(text: string): string {
  return text.replace(/\r\n?|\n/g, " ");
}

export function lineDocument(value: string): JSONContent {
  return { type: "doc", content: [paragraph(oneLine(value))] };
}

export function lineValue(doc: PMNode): string {
  return oneLine(doc.textContent);
}

/** Consecutive items of one kind join one list; a numbered list starts at its first item's number. */
export function postDocument(value: string): JSONContent {
  const blocks: JSONContent[] = [];
  for (const line of value.replace(/\r\n?/g, "\n").split("\n")) {
    const bullet = BULLET.exec(line);
    const numbered = bullet ? null : NUMBERED.exec(line);
    const kind = bullet ? "bulletList" : numbered ? "orderedList" : null;
    if (!kind) {
      blocks.push(paragraph(line));
      continue;
    }
    const item = { type: "listItem", content: [paragraph(bullet ? bullet[1] : numbered![2])] };
    const last = blocks[blocks.length - 1];
    if (last?.type === kind) last.content!.push(item);
    else blocks.push(kind === "orderedList" ? { type: kind, attrs: { start: Number(numbered![1]) }, content: [item] } : { type: kind, content: [item] });
  }
  return { type: "doc", content: blocks.length > 0 ? blocks : [paragraph("")] };
}

export function postValue(doc: PMNode): string {
  const lines: string[] = [];
  doc.forEach((block) => {
    if (block.type.name === "bulletList") block.forEach((item) => lines.push(`• ${oneLine(item.textContent)}`));
    else if (block.type.name === "orderedList") {
      const start = Number(block.attrs.start ?? 1);
      block.forEach((item, _offset, i) => lines.push(`${start + i}. ${oneLine(item.textContent)}`));
    } else lines.push(oneLine(block.textContent));
  });
  return lines.join("\n");
}
