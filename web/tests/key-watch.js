// Times every key pressed on the page from now on, in whatever browser runs it: the benchmarks
// inject it through Playwright (keystrokes.ts) and through WebKitWebDriver in the application's
// window (tests/bench/window_key_work.bench.cpp). Each key goes into `window.keystrokes` (from the
// key down until the frame after it is laid out) and `window.worked` (the page's own work: from the
// key down until its events' listeners and the microtasks they queued are done, plus the next frame
// from its vsync, or from the end of the key's work when that came later, until it is drawn; the
// wait between the two is left out). Running it again starts both lists afresh.
(() => {
  const w = window;
  w.keystrokes = [];
  w.worked = [];
  if (w.watchingKeys) return;
  w.watchingKeys = true;
  // A message posted from a frame runs once the frame's callbacks, style, layout and paint are done.
  const after = (then) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      then();
    };
    channel.port2.postMessage(null);
  };
  // A listener on the window, added after the page's own, hears each of the key's events last, and
  // a microtask it queues runs after theirs. A message posted from the key's events would run only
  // after the next frame, so the wait for that frame would count as the key's work. What the page
  // puts off to a task of its own comes after the frame and is not counted.
  const done = () => queueMicrotask(() => (w.keyDone = performance.now()));
  document.addEventListener(
    "keydown",
    () => {
      const at = performance.now();
      w.keyDone = at;
      requestAnimationFrame((vsync) => {
        // Reading a size makes the frame lay out what the key changed, so the layout is counted.
        void document.body.offsetHeight;
        w.keystrokes.push(performance.now() - at);
        after(() => {
          const drawn = performance.now();
          const busy = Math.max(at, w.keyDone ?? at);
          // The key's own work, then the frame's, without the idle wait between them (when any).
          w.worked.push(busy - at + Math.max(0, drawn - Math.max(vsync, busy)));
        });
      });
    },
    true,
  );
  // The key's text goes in with its input event, which may come as a task of its own.
  for (const type of ["keydown", "keypress", "beforeinput", "input"]) window.addEventListener(type, done);
})();
