// Calls the back end once and lists the events it sends, so a glance shows the bridge works.
const received = [];
window.__quorvel_events = received;

window.__quorvel_event = (name, payload) => {
  received.push({ name, payload });
  const item = document.createElement("li");
  item.textContent = `${name}: ${JSON.stringify(payload)}`;
  document.getElementById("events").append(item);
};

export async function invoke(command, args = {}) {
  const answer = await fetch(`/ipc/${encodeURIComponent(command)}`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(args),
  });
  const value = await answer.json();
  if (!answer.ok) throw new Error(value);
  return value;
}
window.__quorvel_invoke = invoke;

invoke("plugin:event|listen", { event: "monitor-changed" }).then(
  () => { document.getElementById("bridge").textContent = "Connected to the app."; },
  (e) => { document.getElementById("bridge").textContent = `The app did not answer: ${e.message}`; },
);
