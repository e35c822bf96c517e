import { createRoot } from "react-dom/client";
import "./styles.css";
import { Root } from "./shell/App";
import { applyCodeSize, applyTextSize, applyTheme, readCodeSize, readTextSize, readTheme, refuseStrayDrops } from "./shell/appearance";

applyTheme(readTheme());
applyTextSize(readTextSize());
applyCodeSize(readCodeSize());
refuseStrayDrops();

const root = document.getElementById("root");
if (!root) throw new Error("index.html must contain a #root element");
createRoot(root).render(<Root />);
