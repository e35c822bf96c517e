// Texts are stored as Markdown: read into an editor's document and written back after every change.
// The reader is markdown-it with task lists and our `++underline++`; the writer is prosemirror-markdown
// with rules of our own for the backtick run, image lines and list nesting.
import MarkdownIt, { type MarkdownIt as MarkdownItInstance, type StateCore, type StateInline, type Token } from "markdown-it";
import taskLists from "markdown-it-task-lists";
import { defaultMarkdownSerializer, MarkdownParser, MarkdownSerializer, type MarkdownSerializerState, type ParseSpec } from "prosemirror-markdown";
import type { Mark, Node as PMNode, Schema } from "@tiptap/pm/model";

const NBSP_LINE = /^(?:[ \t\u00a0]|&nbsp;)*$/;

/** Blank and non-breaking-space lines go, three or more line feeds become two, and the ends are trimmed. */
export function normalizeMarkdown(text: string): string {
  const lines = text
    .replace(/\r\n?/g, "\n")
    .split("\n")
    .flatMap((line) => (!NBSP_LINE.test(line) ? [line] : /\u00a0|&nbsp;/.test(line) ? [] : [""]));
  return lines.join("\n").replace(/\n{3,}/g, "\n\n").trim();
}

// `++text++` on one line, not empty, marks its text underlined.
function underline(state: StateInline, silent: boolean): boolean {
  const start = state.pos;
  if (state.src.charCodeAt(start) !== 0x2b || state.src.charCodeAt(start + 1) !== 0x2b) return false;
  const end = state.src.indexOf("++", start + 2);
  if (end < 0 || end === start + 2 || end > state.posMax) return false;
  const inner = state.src.slice(start + 2, end);
  if (inner.includes("\n") || /^\s|\s$/.test(inner)) return false;
  if (!silent) {
    const max = state.posMax;
    state.push("underline_open", "u", 1).markup = "++";
    state.pos = start + 2;
    state.posMax = end;
    state.md.inline.tokenize(state);
    state.posMax = max;
    state.push("underline_close", "u", -1).markup = "++";
  }
  state.pos = end + 2;
  return true;
}

function isTask(token: Token): boolean {
  return String(token.attrGet("class") ?? "").startsWith("task-list-item");
}

function closing(tokens: Token[], open: number): number {
  const close = tokens[open].type.replace(/_open$/, "_close");
  for (let i = open + 1; i < tokens.length; i++) if (tokens[i].type === close && tokens[i].level === tokens[open].level) return i;
  return tokens.length - 1;
}

type Features = { tasks: boolean; assets: boolean; inlineImages: boolean };

// After the task-list plugin: a list whose every item starts with a box becomes a task list; a box in
// a list of another kind, or in a schema without task lists, stays as its text.
function restructure(features: Features) {
  return (state: StateCore): void => {
    const tokens = state.tokens;
    for (let i = 0; i < tokens.length; i++) {
      const token = tokens[i];
      if (token.type !== "bullet_list_open" || token.attrGet("class") !== "contains-task-list") continue;
      const end = closing(tokens, i);
      const items = [];
      for (let j = i + 1; j < end; j++) if (tokens[j].type === "list_item_open" && tokens[j].level === token.level + 1) items.push(j);
      const allTasks = features.tasks && items.every((j) => isTask(tokens[j]));
      for (const j of items) {
        if (!isTask(tokens[j])) continue;
        const inline = tokens[j + 2];
        const box = inline.children?.[0];
        if (!box || box.type !== "html_inline") continue;
        const checked = /checked/.test(box.content);
        if (allTasks) {
          inline.children!.shift();
          const first = inline.children![0];
          if (first?.type === "text") first.content = first.content.replace(/^ /, "");
          // Its close is found by the name it has before it is renamed.
          const close = closing(tokens, j);
          tokens[j].type = "task_item_open";
          tokens[j].attrSet("checked", checked ? "true" : "false");
          tokens[close].type = "task_item_close";
        } else {
          box.type = "text";
          box.content = checked ? "[x]" : "[ ]";
        }
      }
      if (allTasks) {
        token.type = "task_list_open";
        tokens[end].type = "task_list_close";
      }
    }
    for (let i = 0; i < tokens.length; i++) {
      const inline = tokens[i];
      if (inline.type !== "inline" || !inline.children) continue;
      const parts = inline.children.filter((t) => !(t.type === "text" && t.content.trim() === ""));
      // A paragraph of one image is a media block.
      if (features.assets && parts.length === 1 && parts[0].type === "image" && tokens[i - 1]?.type === "paragraph_open" && tokens[i + 1]?.type === "paragraph_close") {
        const asset = new state.Token("asset", "", 0);
        asset.attrs = [["src", parts[0].attrGet("src") ?? ""], ["name", parts[0].content]];
        tokens.splice(i - 1, 3, asset);
        i -= 1;
        continue;
      }
      if (!features.inlineImages) {
        for (const child of inline.children) {
          if (child.type !== "image") continue;
          child.type = "text";
          child.content = `![${child.content}](${child.attrGet("src") ?? ""})`;
          child.children = null;
        }
      }
    }
  };
}

function tokenizer(features: Features): MarkdownItInstance {
  const md = new MarkdownIt("default", { html: false, linkify: false, breaks: false }).disable(["table"]);
  md.inline.ruler.before("emphasis", "underline", underline);
  md.use(taskLists);
  md.core.ruler.after("github-task-lists", "quorvel-structure", restructure(features));
  return md;
}

const TOKENS: Record<string, ParseSpec & { need: string }> = {
  blockquote: { block: "blockquote", need: "blockquote" },
  paragraph: { block: "paragraph", need: "paragraph" },
  list_item: { block: "listItem", need: "listItem" },
  bullet_list: { block: "bulletList", need: "bulletList" },
  ordered_list: { block: "orderedList", need: "orderedList", getAttrs: (tok) => ({ start: Number(tok.attrGet("start") ?? 1) || 1 }) },
  task_list: { block: "taskList", need: "taskList" },
  task_item: { block: "taskItem", need: "taskItem", getAttrs: (tok) => ({ checked: tok.attrGet("checked") === "true" }) },
  heading: { block: "heading", need: "heading", getAttrs: (tok) => ({ level: Number(tok.tag.slice(1)) }) },
  code_block: { block: "codeBlock", need: "codeBlock", noCloseToken: true },
  fence: { block: "codeBlock", need: "codeBlock", getAttrs: (tok) => ({ language: tok.info.trim() || null }), noCloseToken: true },
  hr: { node: "horizontalRule", need: "horizontalRule" },
  asset: { node: "asset", need: "asset", getAttrs: (tok) => ({ src: tok.attrGet("src") ?? "", name: tok.attrGet("name") ?? "" }) },
  image: { node: "inlineImage", need: "inlineImage", getAttrs: (tok) => ({ src: tok.attrGet("src") ?? "", name: tok.content }) },
  hardbreak: { node: "hardBreak", need: "hardBreak" },
  // A line break inside a paragraph is kept as one.
  softbreak: { node: "hardBreak", need: "hardBreak" },
  em: { mark: "italic", need: "italic" },
  strong: { mark: "bold", need: "bold" },
  s: { mark: "strike", need: "strike" },
  underline: { mark: "underline", need: "underline" },
  code_inline: { mark: "code", need: "code", noCloseToken: true },
  link: { mark: "link", need: "link", getAttrs: (tok) => ({ href: tok.attrGet("href") }) },
};

// Whatever the schema lacks is read as the nearest thing it has: marks dropped, blocks as paragraphs.
function readingsFor(schema: Schema): Record<string, ParseSpec> {
  const readings: Record<string, ParseSpec> = {};
  for (const [token, { need, ...reading }] of Object.entries(TOKENS)) {
    if (schema.nodes[need] || schema.marks[need]) readings[token] = reading;
    else if (reading.mark) readings[token] = { ignore: true, noCloseToken: reading.noCloseToken };
    else if (reading.node) readings[token] = { ignore: true, noCloseToken: true };
    else readings[token] = { block: "paragraph", noCloseToken: reading.noCloseToken };
  }
  return readings;
}

export type MarkdownCodec = { read: (text: string) => PMNode; write: (doc: PMNode) => string };

function backtickRun(text: string): { fence: string; pad: string } {
  const runs = new Set((text.match(/`+/g) ?? []).map((run) => run.length));
  let length = 1;
  while (runs.has(length)) length++;
  return { fence: "`".repeat(length), pad: text.startsWith("`") || text.endsWith("`") ? " " : "" };
}

function codeText(parent: PMNode, index: number, mark: Mark, step: 1 | -1): string {
  let text = "";
  for (let i = index; i >= 0 && i < parent.childCount && mark.isInSet(parent.child(i).marks); i += step) text = step === 1 ? text + (parent.child(i).text ?? "") : (parent.child(i).text ?? "") + text;
  return text;
}

function imageSource(src: string): string {
  return /[\s()<>]/.test(src) ? `<${src.replace(/[<>]/g, encodeURIComponent)}>` : src;
}

function imageName(name: string): string {
  return name.replace(/[[\]]/g, "");
}

function listWidth(node: PMNode): number {
  const start = Number(node.attrs.start ?? 1);
  return String(start + node.childCount - 1).length + 2;
}

const SERIALIZER = new MarkdownSerializer(
  {
    paragraph(state, node) {
      state.renderInline(node);
      state.closeBlock(node);
    },
    text(state, node) {
      // The link mark's writer tells whether it is writing an address as its own text.
      state.text(node.text ?? "", !("inAutolink" in state && state.inAutolink === true));
    },
    hardBreak(state, node, parent, index) {
      for (let i = index + 1; i < parent.childCount; i++) {
        if (parent.child(i).type !== node.type) {
          state.write("\n");
          return;
        }
      }
    },
    heading(state, node) {
      state.write(`${"#".repeat(Number(node.attrs.level))} `);
      state.renderInline(node, false);
      state.closeBlock(node);
    },
    blockquote(state, node) {
      state.wrapBlock("> ", null, node, () => state.renderContent(node));
    },
    bulletList(state, node) {
      state.renderList(node, "  ", () => "- ");
    },
    taskList(state, node) {
      state.renderList(node, "  ", () => "- ");
    },
    // Items nest under the number's width, since a list nested less deeply is read as a list after it.
    orderedList(state, node) {
      const start = Number(node.attrs.start ?? 1);
      state.renderList(node, " ".repeat(listWidth(node)), (i) => `${start + i}. `);
    },
    listItem(state, node) {
      state.renderContent(node);
    },
    taskItem(state, node) {
      state.write(node.attrs.checked ? "[x] " : "[ ] ");
      state.renderContent(node);
    },
    codeBlock(state, node) {
      const text = node.textContent;
      const longest = Math.max(2, ...(text.match(/`{3,}/g) ?? []).map((run) => run.length));
      const fence = "`".repeat(longest + 1);
      state.write(`${fence}${node.attrs.language ?? ""}\n`);
      state.text(text, false);
      state.ensureNewLine();
      state.write(fence);
      state.closeBlock(node);
    },
    horizontalRule(state, node) {
      state.write("---");
      state.closeBlock(node);
    },
    asset(state, node) {
      const src = String(node.attrs.src ?? "");
      if (src.length === 0) return;
      state.write(`![${imageName(String(node.attrs.name ?? ""))}](${imageSource(src)})`);
      state.closeBlock(node);
    },
    inlineImage(state, node) {
      const src = String(node.attrs.src ?? "");
      if (src.length === 0) return;
      state.write(`![${state.esc(imageName(String(node.attrs.name ?? "")))}](${imageSource(src)})`);
    },
  },
  {
    bold: { open: "**", close: "**", mixable: true, expelEnclosingWhitespace: true },
    italic: { open: "*", close: "*", mixable: true, expelEnclosingWhitespace: true },
    strike: { open: "~~", close: "~~", mixable: true, expelEnclosingWhitespace: true },
    code: {
      open: (_state: MarkdownSerializerState, mark: Mark, parent: PMNode, index: number) => {
        const { fence, pad } = backtickRun(codeText(parent, index, mark, 1));
        return fence + pad;
      },
      close: (_state: MarkdownSerializerState, mark: Mark, parent: PMNode, index: number) => {
        const { fence, pad } = backtickRun(codeText(parent, index - 1, mark, -1));
        return pad + fence;
      },
      escape: false,
    },
    underline: { open: "++", close: "++", mixable: true, expelEnclosingWhitespace: true },
    link: defaultMarkdownSerializer.marks.link,
  },
  // Two plus signs in a row would read back as underlining.
  { escapeExtraCharacters: /\+(?=\+)/g },
);

// Nodes never change, so a block's Markdown is written once: a keystroke writes only its own block anew.
const written = new WeakMap<PMNode, string>();

function blockMarkdown(doc: PMNode, block: PMNode): string {
  let markdown = written.get(block);
  if (markdown === undefined) {
    markdown = SERIALIZER.serialize(doc.type.create(null, block), { tightLists: true });
    written.set(block, markdown);
  }
  return markdown;
}

const codecs = new WeakMap<Schema, MarkdownCodec>();

/** The Markdown reader and writer of a schema; every value handed out is normalised. */
export function markdownCodec(schema: Schema): MarkdownCodec {
  const known = codecs.get(schema);
  if (known) return known;
  const features = { tasks: !!schema.nodes.taskList, assets: !!schema.nodes.asset, inlineImages: !!schema.nodes.inlineImage };
  const parser = new MarkdownParser(schema, tokenizer(features), readingsFor(schema));
  const codec: MarkdownCodec = {
    read: (text) => parser.parse(normalizeMarkdown(text)) ?? schema.topNodeType.createAndFill()!,
    write: (doc) => {
      const parts: string[] = [];
      doc.forEach((block) => parts.push(blockMarkdown(doc, block)));
      return normalizeMarkdown(parts.join("\n\n"));
    },
  };
  codecs.set(schema, codec);
  return codec;
}
