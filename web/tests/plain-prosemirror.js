// A plain ProseMirror in an editor's place, the floor of a key in that editor: the editor's own
// document, in the ProseMirror the page already loads (its view and state found through the editor
// the element carries), with no plugin, no binding and no node view. It stands where the editor
// stood, in a box of the same classes, while the editor is hidden; `take` puts the editor back. The
// window's benchmark injects it through WebKitWebDriver (tests/bench/window_screen.bench.cpp).
(() => {
  const w = window;
  if (w.plainProseMirror) return;
  let held = null;
  w.plainProseMirror = {
    /** Puts a plain ProseMirror of the editor's document in place of the editable element; answers its element. */
    put(editable) {
      w.plainProseMirror.take();
      const editor = editable.editor;
      if (!editor) throw new Error("the element carries no editor");
      const around = editable.parentElement;
      const host = document.createElement("div");
      host.id = "plain-prosemirror";
      host.className = around.className;
      const View = editor.view.constructor;
      const State = editor.state.constructor;
      const classes = [...editable.classList].filter((name) => !name.startsWith("ProseMirror"));
      const view = new View(host, {
        state: State.create({ doc: editor.state.doc }),
        attributes: { class: classes.join(" "), role: "textbox", "aria-multiline": "true", "aria-label": "Plain ProseMirror", dir: "auto" },
      });
      around.after(host);
      around.style.display = "none";
      held = { view, host, around };
      return view.dom;
    },
    /** The plain ProseMirror's view while it stands, for the benchmark's profile of where its time goes. */
    get view() {
      return held?.view ?? null;
    },
    take() {
      if (!held) return;
      held.view.destroy();
      held.host.remove();
      held.around.style.display = "";
      held = null;
    },
  };
})();
