// The composer's box as Tiptap sees it: one paragraph of text, line breaks, and two atoms, a
// reference chip and a quote chip; and its content turned into the message text and back.
import { Extension, Node, mergeAttributes, type Editor, type JSONContent } from "@tiptap/core";
import Document from "@tiptap/extension-document";
import HardBreak from "@tiptap/extension-hard-break";
import Paragraph from "@tiptap/extension-paragraph";
import Text from "@tiptap/extension-text";
import { Placeholder, UndoRedo } from "@tiptap/extensions";
import { formatQuote, formatReference, segmentsOf } from "../../domains/agent/codec";

const OneParagraph = Document.extend({ content: "paragraph" });

// Shift-Enter alone breaks a line: Enter and Mod-Enter send.
const LineBreak = HardBreak.extend({
  addKeyboardShortcuts() {
    return { "Shift-Enter": () => this.editor.commands.setHardBreak() };
  },
});

export const ReferenceNode = Node.create({
  name: "reference",
  group: "inline",
  inline: true,
  atom: true,
  selectable: false,
  addAttributes() {
    return { kind: { default: "" }, id: { default: "" }, title: { default: "" } };
  },
  parseHTML() {
    return [{ tag: "span[data-reference-chip]" }];
  },
  renderHTML({ node, HTMLAttributes }) {
    return [
      "span",
      mergeAttributes(HTMLAttributes, {
        "data-reference-chip": node.attrs.kind,
        title: node.attrs.title,
        contenteditable: "false",
        class: "mx-0.5 inline-flex max-w-60 items-center rounded bg-hairline-soft px-1.5 text-body-sm align-baseline",
      }),
      ["span", { class: "truncate" }, `@${node.attrs.title}`],
    ];
  },
  renderText({ node }) {
    return node.attrs.title;
  },
});

export const QuoteNode = Node.create({
  name: "quote",
  group: "inline",
  inline: true,
  atom: true,
  selectable: false,
  addAttributes() {
    return { text: { default: "" }, title: { default: "" }, kind: { default: null }, id: { default: null } };
  },
  parseHTML() {
    return [{ tag: "span[data-quote-chip]" }];
  },
  renderHTML({ node, HTMLAttributes }) {
    const oneLine = String(node.attrs.text).replace(/\s+/g, " ");
    return [
      "span",
      mergeAttributes(HTMLAttributes, {
        "data-quote-chip": "",
        title: `${node.attrs.text}\n— ${node.attrs.title}`,
        contenteditable: "false",
        class: "mx-0.5 inline-flex max-w-[20rem] items-center gap-1 rounded bg-hairline-soft px-1.5 text-body-sm align-baseline",
      }),
      ["span", { "aria-hidden": "true" }, "❝"],
      ["span", { class: "truncate" }, oneLine],
      ["span", { class: "shrink-0 text-mute" }, `· ${node.attrs.title}`],
    ];
  },
  renderText({ node }) {
    return node.attrs.text;
  },
});

export function boxExtensions(placeholder: string, keys: Extension) {
  return [OneParagraph, Paragraph, Text, LineBreak, UndoRedo, Placeholder.configure({ placeholder }), ReferenceNode, QuoteNode, keys];
}

/** The box's inline content for a draft in the message text format: lines of text and references. */
export function contentOf(draft: string): JSONContent {
  const inline: JSONContent[] = [];
  draft.split("\n").forEach((line, i) => {
    if (i > 0) inline.push({ type: "hardBreak" });
    for (const segment of segmentsOf(line)) {
      if (segment.type === "text") {
        if (segment.text.length > 0) inline.push({ type: "text", text: segment.text });
      } else inline.push({ type: "reference", attrs: { kind: segment.kind, id: segment.id, title: segment.title } });
    }
  });
  return { type: "doc", content: [{ type: "paragraph", content: inline }] };
}

/** The message text of the box: references in their form, quotes as lines of their own, no leading newlines. */
export function textOf(doc: JSONContent): string {
  let out = "";
  for (const node of doc.content?.[0]?.content ?? []) {
    if (node.type === "text") out += node.text ?? "";
    else if (node.type === "hardBreak") out += "\n";
    else if (node.type === "reference") out += formatReference({ kind: node.attrs?.kind, id: node.attrs?.id, title: node.attrs?.title });
    else if (node.type === "quote") {
      const a = node.attrs ?? {};
      if (out.length > 0 && !out.endsWith("\n")) out += "\n";
      out += `${formatQuote({ text: a.text, title: a.title, kind: a.kind, id: a.id })}\n`;
    }
  }
  return out.replace(/^\n+/, "");
}

/** The inline nodes of the box, for putting words back after a failed send. */
export function inlineOf(editor: Editor): JSONContent[] {
  return editor.getJSON().content?.[0]?.content ?? [];
}
