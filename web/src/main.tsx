import { createRoot } from "react-dom/client";
// The faces are carried in the application: text, code, and Arabic in a matching face after each.
import "@fontsource-variable/geist";
import "@fontsource-variable/geist-mono";
import "./arabic-face.css";
import "./styles.css";
import "./ipc/presence";
import { Root } from "./shell/App";
import { applyCodeSize, applyTextSize, applyTheme, readCodeSize, readTextSize, readTheme, refuseStrayDrops } from "./lib/appearance";

applyTheme(readTheme());
applyTextSize(readTextSize());
applyCodeSize(readCodeSize());
refuseStrayDrops();

const root = document.getElementById("root");
if (!root) throw new Error("index.html must contain a #root element");
createRoot(root).render(<Root />);
