import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { OpeningFrame } from "./GateFrame";

// index.html carries a copy of the opening frame, drawn before the page's script has loaded; React
// draws the same frame over it, so the two must not drift apart.
describe("the opening frame of index.html", () => {
  it("is the frame OpeningFrame draws", () => {
    const html = readFileSync(new URL("../../index.html", import.meta.url), "utf8");
    const root = /<div id="root">([\s\S]*?)<\/div>\s*<script type="module"/.exec(html)?.[1];
    expect(root?.trim().replace(/>\s+</g, "><")).toBe(renderToStaticMarkup(createElement(OpeningFrame)));
  });
});
