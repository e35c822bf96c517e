import { View } from "../View";

export const Part = View;
