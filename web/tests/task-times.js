// Where the page's script time goes after keys, for the window benchmark (WINDOW_PROFILE names this
// file): each callback given to setTimeout, requestAnimationFrame and queueMicrotask from now on, the
// editor's dispatch and view update (the editor's element in `window.__profEditor`, or an object of its
// shape holding a bare view as `editor.view`), its events, each fetch's own call and its time to the
// answer, the reading of each answer and each JSON.parse, and each event from the program, summed by
// callback; within the editor's update, each plugin's state, view, decorations and appended or held
// back transactions by the plugin's key, and the view's own steps (its blocks matched and redrawn, the
// selection, the plugins' views, the scroll); in a room, the shared document's write of each change,
// its transactions and their events; and the page's DOM changes by kind and target, each of which may
// cost the engine style and layout again. `window.__prof.dump()` answers the 40 largest sums, in
// milliseconds, with their counts, then the 15 commonest changes. Running it again starts the sums
// afresh, and follows the editor in `window.__profEditor` when it is another. A callback that runs
// inside another is counted in both.
(() => {
  const w = window;
  if (w.__prof) {
    w.__prof.reset();
    w.__prof.follow(w.__profEditor?.editor);
    return;
  }
  const totals = new Map();
  const add = (name, ms) => {
    const t = totals.get(name) ?? { ms: 0, n: 0 };
    t.ms += ms;
    t.n += 1;
    totals.set(name, t);
  };
  const timed = (label, run) => {
    const at = performance.now();
    try {
      return run();
    } finally {
      add(label, performance.now() - at);
    }
  };
  const nameOf = (fn) => (fn?.name ? fn.name + ":" : "") + String(fn).replace(/\s+/g, " ").slice(0, 140);
  const wrap = (label, fn) =>
    typeof fn !== "function"
      ? fn
      : function (...args) {
          return timed(label + " " + nameOf(fn), () => fn.apply(this, args));
        };
  const timeout = w.setTimeout;
  w.setTimeout = (fn, ms, ...rest) => timeout(wrap("timeout", fn), ms, ...rest);
  const frame = w.requestAnimationFrame;
  w.requestAnimationFrame = (fn) => frame(wrap("frame", fn));
  const micro = w.queueMicrotask;
  w.queueMicrotask = (fn) => micro(wrap("micro", fn));
  for (const name of ["text", "json"]) {
    const read = Response.prototype[name];
    Response.prototype[name] = function () {
      const at = performance.now();
      const label = "answer " + name + " " + String(this.url).replace(/^.*\/ipc\//, "").slice(0, 30);
      return read.call(this).then((value) => {
        add(label + " (to read)", performance.now() - at);
        return value;
      });
    };
  }
  const parse = JSON.parse;
  JSON.parse = (...args) => timed("JSON.parse", () => parse(...args));
  const followed = new WeakSet();
  const follow = (editor) => {
    if (!editor || followed.has(editor)) return;
    followed.add(editor);
    const view = editor.view;
    const dispatch = view.dispatch.bind(view);
    view.dispatch = (tr) => timed("dispatch", () => dispatch(tr));
    const updateState = view.updateState.bind(view);
    view.updateState = (state) => timed("updateState", () => updateState(state));
    if (typeof editor.emit === "function") {
      const emit = editor.emit.bind(editor);
      editor.emit = (name, ...rest) => timed("emit " + name, () => emit(name, ...rest));
    }
    // The view's own steps of an update: matching and redrawing the blocks, the selection put back,
    // the plugins' views and the scroll to the caret.
    const step = (object, name, label) => {
      const original = object?.[name];
      if (typeof original === "function") object[name] = function (...args) {
        return timed(label, () => original.apply(this, args));
      };
    };
    step(view.docView, "matchesNode", "view matchesNode");
    step(view.docView, "update", "view docView.update");
    step(view.domSel, "sync", "view selection sync");
    step(view, "updatePluginViews", "view updatePluginViews");
    step(view, "scrollToSelection", "view scrollToSelection");
    for (const field of view.state.config?.fields ?? []) {
      const apply = field.apply;
      field.apply = (...args) => timed("state " + field.name, () => apply(...args));
    }
    for (const plugin of view.state.plugins) {
      const decorations = plugin.props.decorations;
      if (typeof decorations === "function") plugin.props.decorations = function (...args) {
        return timed("decorations " + plugin.key, () => decorations.apply(this, args));
      };
    }
    for (const [i, pluginView] of (view.pluginViews ?? []).entries()) {
      const update = pluginView.update;
      if (typeof update === "function") pluginView.update = (...args) => timed("view " + i + " " + (view.state.plugins.filter((p) => p.spec.view)[i]?.key ?? ""), () => update.apply(pluginView, args));
    }
    // The transactions the plugins add or hold back after each one.
    for (const plugin of view.state.plugins) {
      for (const hook of ["appendTransaction", "filterTransaction"]) {
        const original = plugin.spec[hook];
        if (typeof original === "function") plugin.spec[hook] = function (...args) {
          return timed(hook + " " + plugin.key, () => original.apply(this, args));
        };
      }
    }
    // In a room: the shared document's write of the change, and its transactions (each nested one is
    // counted in the one around it too) and the events they end with, each answered by its listeners.
    const binding = view.state["y-sync$"]?.binding;
    if (binding) {
      step(binding, "_prosemirrorChanged", "shared write");
      const doc = binding.doc;
      step(doc, "transact", "shared transaction");
      const emit = doc.emit;
      doc.emit = function (name, args) {
        return timed("shared event " + name, () => emit.call(this, name, args));
      };
    }
  };
  follow(w.__profEditor?.editor);
  const fetched = w.fetch;
  w.fetch = function (url, init) {
    const at = performance.now();
    const label = "fetch " + String(url).slice(0, 40) + " " + String(init?.body ?? "").slice(0, 30);
    return timed(label, () => {
      const answer = fetched.call(this, url, init);
      answer.then(() => add(label + " (to answer)", performance.now() - at), () => {});
      return answer;
    });
  };
  const event = w.__quorvel_event;
  if (event) w.__quorvel_event = (name, payload) => timed("event " + name + " " + JSON.stringify(payload).slice(0, 50), () => event(name, payload));
  // The page's changes, by kind and what they changed: each may cost the engine style and layout again.
  const changes = new Map();
  const describe = (node) => (node.nodeType === 1 ? node.tagName.toLowerCase() + (node.classList.length ? "." + node.classList[0] : "") : "#" + node.nodeName.slice(1));
  new MutationObserver((records) => {
    for (const r of records) {
      const value = r.attributeName ? ` "${String(r.oldValue).slice(0, 40)}" to "${String(r.target.getAttribute(r.attributeName)).slice(0, 40)}"` : "";
      const name = `${r.type} ${describe(r.target)}${r.attributeName ? " " + r.attributeName : ""} in ${r.target.parentElement ? describe(r.target.parentElement) : "-"}${value}`;
      changes.set(name, (changes.get(name) ?? 0) + 1);
    }
  }).observe(document.documentElement, { subtree: true, attributes: true, attributeOldValue: true, characterData: true, childList: true });
  w.__prof = {
    follow,
    reset: () => {
      totals.clear();
      changes.clear();
    },
    dump: () => [
      ...[...totals].map(([k, v]) => [Math.round(v.ms * 100) / 100, v.n, k]).sort((a, b) => b[0] - a[0]).slice(0, 40),
      ...[...changes].sort((a, b) => b[1] - a[1]).slice(0, 15).map(([k, n]) => [0, n, "change " + k]),
    ],
  };
})();
