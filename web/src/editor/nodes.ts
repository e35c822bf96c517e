// The two media nodes of the page editor. Their views are given by the editor, which knows the library.
import { mergeAttributes, Node } from "@tiptap/core";

/** A library file on a line of its own; `upload` is the key of the upload it waits for, never written out. */
export const Asset = Node.create({
  name: "asset",
  group: "block",
  atom: true,
  draggable: true,
  selectable: true,
  addAttributes() {
    return {
      src: { default: "" },
      name: { default: "" },
      upload: { default: null, rendered: false },
    };
  },
  parseHTML() {
    return [{ tag: "figure[data-asset]", getAttrs: (el) => ({ src: el.getAttribute("data-src") ?? "", name: el.getAttribute("data-name") ?? "" }) }];
  },
  renderHTML({ node, HTMLAttributes }) {
    return ["figure", mergeAttributes(HTMLAttributes, { "data-asset": "", "data-src": node.attrs.src, "data-name": node.attrs.name })];
  },
});

/** An image inside a line, shown as its name. */
export const InlineImage = Node.create({
  name: "inlineImage",
  group: "inline",
  inline: true,
  atom: true,
  addAttributes() {
    return { src: { default: "" }, name: { default: "" } };
  },
  parseHTML() {
    return [{ tag: "span[data-inline-image]", getAttrs: (el) => ({ src: el.getAttribute("data-src") ?? "", name: el.textContent ?? "" }) }];
  },
  renderHTML({ node, HTMLAttributes }) {
    return ["span", mergeAttributes(HTMLAttributes, { "data-inline-image": "", "data-src": node.attrs.src }), String(node.attrs.name || node.attrs.src)];
  },
  renderText({ node }) {
    return String(node.attrs.name || node.attrs.src);
  },
});
