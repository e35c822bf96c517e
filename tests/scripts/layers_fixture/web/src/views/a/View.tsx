import { lazy } from "react";
import { word } from "../../lib/words";

export const Shown = lazy(() => import("../b/Page"));
export const View = () => word;
