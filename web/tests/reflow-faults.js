// What a page zoomed in or narrowed loses, in whatever browser runs it: the page tests inject it
// through Playwright (reflow.page.test.ts, layers.page.test.ts) and the window tests through
// WebKitWebDriver (tests/e2e/reflow_window.test.cpp). `window.reflowFaults()` answers the lines found:
// - a text narrower than its first word, as the boxes that clip it leave it;
// - a box of text shorter than one of its lines that holds more than it shows;
// - a control cut off by a box that clips it and does not scroll;
// - the page, or a box in it, scrolling sideways, but for the two-way boxes named for it
//   (`data-two-way`: a diff, a table, a grid of days), which scroll inside themselves.
(() => {
  // Left to a screen reader: clipped to nothing, as `sr-only` does.
  const unseen = (el) => {
    for (let up = el; up; up = up.parentElement) {
      const style = getComputedStyle(up);
      if (style.clipPath === "inset(50%)" || style.clip === "rect(0px, 0px, 0px, 0px)") return true;
    }
    return false;
  };
  const hiddenFromView = (el) => !el.checkVisibility({ visibilityProperty: true, opacityProperty: false }) || el.closest("[hidden], [aria-hidden='true'], svg") !== null || unseen(el);
  const scrollsSideways = (style) => style.overflowX === "auto" || style.overflowX === "scroll";
  const where = (el) => {
    const said = (el.getAttribute("aria-label") ?? el.textContent ?? "").trim().replace(/\s+/g, " ").slice(0, 40);
    return `${el.tagName.toLowerCase()} "${said}"`;
  };
  // The part of the box that the boxes around it leave shown. A box that scrolls brings the part into
  // its own view (at most its own size); one that clips without scrolling cuts it. A two-way box's
  // inside is reached by scrolling it, and a box that scrolls up and down only while in use
  // (`data-scrolls-in-use`: the pointer over it or the focus in it) is one that scrolls.
  // A fixed box (a menu drawn over the window) is clipped by the window and by a transformed box
  // around it, not by the boxes between.
  const holdsFixed = (style) =>
    style.transform !== "none" || style.filter !== "none" || style.perspective !== "none" || /paint|layout|strict|content/.test(style.contain) || /transform|filter/.test(style.willChange);
  const shownPart = (el, box) => {
    let [left, right, top, bottom] = [box.left, box.right, box.top, box.bottom];
    let fixed = false;
    for (let up = el; up && up !== document.documentElement; up = up.parentElement) {
      if (up.hasAttribute("data-two-way")) break;
      const style = getComputedStyle(up);
      if (fixed && !holdsFixed(style)) continue;
      fixed = style.position === "fixed";
      const c = up.getBoundingClientRect();
      if (style.overflowX === "auto" || style.overflowX === "scroll") [left, right] = [c.left, Math.min(c.right, c.left + right - left)];
      else if (style.overflowX !== "visible") [left, right] = [Math.max(left, c.left), Math.min(right, c.right)];
      if (style.overflowY === "auto" || style.overflowY === "scroll" || up.hasAttribute("data-scrolls-in-use")) [top, bottom] = [c.top, Math.min(c.bottom, c.top + bottom - top)];
      else if (style.overflowY !== "visible") [top, bottom] = [Math.max(top, c.top), Math.min(bottom, c.bottom)];
    }
    if (fixed) [left, right, top, bottom] = [Math.max(left, 0), Math.min(right, innerWidth), Math.max(top, 0), Math.min(bottom, innerHeight)];
    return { width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
  };

  // The first element, deepest first, that reaches past the right of the box that scrolls sideways.
  const widest = (box) => {
    const edge = box.getBoundingClientRect().right + 1;
    let found = null;
    for (const el of box.querySelectorAll("*")) if (el.getBoundingClientRect().right > edge && !hiddenFromView(el)) found = el;
    return found ? `, past its side: ${found.tagName.toLowerCase()}.${[...found.classList].slice(0, 6).join(".")}` : "";
  };

  window.reflowFaults = () => {
    const faults = [];
    const root = document.scrollingElement ?? document.documentElement;
    if (root.scrollWidth > root.clientWidth + 1) faults.push(`the page scrolls sideways: ${root.scrollWidth} px in ${root.clientWidth}`);
    const word = document.createRange();
    for (const el of document.body.querySelectorAll("*")) {
      if (hiddenFromView(el)) continue;
      const style = getComputedStyle(el);
      const box = el.getBoundingClientRect();
      if (scrollsSideways(style) && !el.hasAttribute("data-two-way") && el.scrollWidth > el.clientWidth + 1 && el.clientWidth > 0)
        faults.push(`${where(el)} scrolls sideways: ${el.scrollWidth} px in ${el.clientWidth}${widest(el)}`);
      const lineHeight = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.2;
      if (style.overflowY !== "visible" && el.scrollHeight > el.clientHeight + 1 && el.clientHeight < lineHeight - 1 && box.width > 0 && el.textContent.trim() !== "")
        faults.push(`${where(el)} is ${Math.round(el.clientHeight)} px high, less than a line`);
      const text = [...el.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== "");
      if (text) {
        const at = text.textContent.search(/\S/);
        const first = text.textContent.slice(at).match(/^\S+/)[0];
        word.setStart(text, at);
        word.setEnd(text, at + first.length);
        const laid = word.getBoundingClientRect();
        const shown = shownPart(el, laid);
        if (laid.width > 0 && (shown.width < laid.width - 1 || shown.height < laid.height / 2))
          faults.push(`${where(el)}: ${Math.round(shown.width)}×${Math.round(shown.height)} px shown of the ${Math.round(laid.width)}×${Math.round(laid.height)} px of "${first.slice(0, 20)}"`);
      }
      if (el.matches("button, a[href], input, textarea, select, [role=textbox], [role=option], [role=tab], [role=checkbox], [role=switch]") && box.width > 0 && box.height > 0) {
        const shown = shownPart(el, box);
        if (shown.width < Math.min(box.width, 24) - 1 || shown.height < Math.min(box.height, 16) - 1)
          faults.push(`${where(el)} is cut off: ${Math.round(shown.width)}×${Math.round(shown.height)} px shown of ${Math.round(box.width)}×${Math.round(box.height)}`);
      }
    }
    return faults;
  };

  // `window.unreachable(selector)` answers the controls inside what the selector finds that a press
  // cannot reach, each brought into view as a member would scroll to it: the point at its middle hits
  // something else (a toast over it, the view over a menu) or lies outside the window.
  const named = (el) => `${el.getAttribute("role") ?? el.tagName.toLowerCase()} "${(el.getAttribute("aria-label") ?? el.textContent ?? "").trim().replace(/\s+/g, " ").slice(0, 30)}"`;
  const hitAt = (el) => {
    const box = el.getBoundingClientRect();
    const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
    return x >= 0 && y >= 0 && x < innerWidth && y < innerHeight ? document.elementFromPoint(x, y) : null;
  };
  const reached = (el, hit) => hit !== null && (el === hit || el.contains(hit));
  window.unreachable = (selector) => {
    const missed = [];
    for (const root of document.querySelectorAll(selector))
      for (const el of root.querySelectorAll("button, input, textarea, select, a[href], [role=textbox], [role^=menuitem], [role=option], [role=switch]")) {
        const box = el.getBoundingClientRect();
        if (hiddenFromView(el) || box.width === 0 || box.height === 0) continue;
        if (reached(el, hitAt(el))) continue;
        el.scrollIntoView({ block: "nearest", inline: "nearest" });
        const hit = hitAt(el);
        if (!reached(el, hit)) missed.push(`${named(el)} hits ${hit ? named(hit) : "outside the window"}`);
      }
    return missed;
  };
})();
