import { word } from "../../lib/words";

export const Page = () => word;
