// Another member of a room, for the window tests: reads on standard input the room's updates as the
// window sent them ({"field", "updates": [base64…], "change"}), makes the change in a shared document
// of its own and writes the update of that change, base64, on standard output.
//
// "delete-across": a selection from after the first paragraph's second letter to after the first
// list item's first letter deleted, as that member's editor writes it: the paragraph's text takes the
// rest of the item's, and the item goes.
import * as Y from "yjs";

let input = "";
for await (const chunk of process.stdin) input += chunk;
const { field, updates, change } = JSON.parse(input);

const doc = new Y.Doc();
doc.clientID = 4242;
for (const update of updates) Y.applyUpdate(doc, Buffer.from(update, "base64"));
const before = Y.encodeStateVector(doc);
const fragment = doc.getXmlFragment(field);

const children = fragment.toArray();
if (change !== "delete-across") throw new Error(`no change "${change}"`);
const paragraph = children.find((child) => child instanceof Y.XmlElement && child.nodeName === "paragraph");
const list = children.find((child) => child instanceof Y.XmlElement && child.nodeName === "bulletList");
if (!paragraph || !list) throw new Error(`no paragraph and list in ${fragment.toString()}`);
const text = paragraph.get(0);
const item = list.get(0);
const itemText = item.get(0).get(0).toString();
doc.transact(() => {
  text.delete(2, text.length - 2);
  text.insert(2, itemText.slice(1));
  list.delete(0, 1);
});
process.stdout.write(Buffer.from(Y.encodeStateAsUpdate(doc, before)).toString("base64"));
