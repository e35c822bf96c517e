// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { Markdown } from "./Markdown";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
let opened: string[];
beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  opened = [];
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

function render(text: string): HTMLElement {
  act(() => root.render(<Markdown text={text} onLink={(url) => opened.push(url)} />));
  return host;
}

describe("Markdown from outside", () => {
  it.each([
    ["an inline image tag", "Look <img src=x onerror=alert(1)> here", "<img src=x onerror=alert(1)>"],
    ["a script block", "<script>window.hit = 1</script>", "<script>window.hit = 1</script>"],
    ["an iframe", '<iframe src="https://example.com"></iframe>', '<iframe src="https://example.com"></iframe>'],
    ["an image in Markdown", "![the logo](https://example.com/x.png)", "the logo"],
    ["a javascript link's text", "[press](javascript:alert(1))", "press"],
  ])("shows %s as text and inserts no element of it", (_, text, shown) => {
    const el = render(text);
    expect(el.textContent).toContain(shown);
    expect(el.querySelectorAll("img, script, iframe, a, [onerror]")).toHaveLength(0);
  });

  it("turns links into buttons that hand their address over, and keeps tables, task lists and strikethrough", () => {
    const el = render("See [the docs](https://example.com/docs).\n\n| a | b |\n|---|---|\n| 1 | ~~2~~ |\n\n- [x] done\n- [ ] open\n\n# Title\n\n`code` &amp; more");
    const link = el.querySelector<HTMLButtonElement>("button[data-link]");
    expect(link?.textContent).toBe("the docs");
    act(() => link?.click());
    expect(opened).toEqual(["https://example.com/docs"]);
    expect(el.querySelectorAll("table td")).toHaveLength(2);
    expect(el.querySelector("del")?.textContent).toBe("2");
    expect([...el.querySelectorAll<HTMLInputElement>("input[type=checkbox]")].map((c) => c.checked)).toEqual([true, false]);
    expect(el.querySelector("[role=heading]")?.textContent).toBe("Title");
    expect(el.textContent).toContain("code & more");
  });

  it.each([
    ["a javascript link", "[press](javascript:alert(1))"],
    ["a data link", "[see](data:text/html;base64,PHNjcmlwdD4=)"],
    ["a vbscript link", "[run](vbscript:msgbox)"],
  ])("makes no link of %s: it shows as written", (_, text) => {
    const el = render(text);
    expect(el.querySelectorAll("button[data-link]")).toHaveLength(0);
    expect(el.textContent).toBe(text);
  });

  it("reads as the editors read: bare addresses, loose lists, quotes, fenced code and a raw HTML block as text", () => {
    const el = render("Go to https://example.com/x now\n\n1. one\n\n2. two\n\n> quoted *words*\n\n```\n<b>code</b>\n```\n\n<div>\n<b>bold</b>\n</div>");
    const link = el.querySelector<HTMLButtonElement>("button[data-link]");
    expect(link?.textContent).toBe("https://example.com/x");
    act(() => link?.click());
    expect(opened).toEqual(["https://example.com/x"]);
    expect([...el.querySelectorAll("ol > li > p")].map((p) => p.textContent)).toEqual(["one", "two"]);
    expect(el.querySelector("blockquote em")?.textContent).toBe("words");
    expect(el.querySelector("pre code")?.textContent).toBe("<b>code</b>");
    expect(el.querySelectorAll("b, [data-markdown] div")).toHaveLength(0);
    expect(el.textContent).toContain("<div>\n<b>bold</b>\n</div>");
  });

  it.each([
    ["مرحبا بكم في الفريق", "rtl"],
    ["שלום לכולם", "rtl"],
    ["Hello there", "ltr"],
    ["123 مرحبا", "rtl"],
  ])("lays %j out %s", (text, dir) => {
    expect(render(text).querySelector("p")?.getAttribute("dir")).toBe(dir);
  });
});
