// The narrowing and creating rules of the choice picker, apart from its screen.

type Labelled = { label: string };

const folded = (text: string) => text.trim().toLocaleLowerCase();

/** The choices whose label holds the typed text, ignoring case; every choice for a blank text. */
export function choicesMatching<C extends Labelled>(choices: readonly C[], text: string): C[] {
  const wanted = folded(text);
  if (wanted.length === 0) return [...choices];
  return choices.filter((choice) => folded(choice.label).includes(wanted));
}

/** Whether a typed text may become a new choice: not blank, and no label equal to it ignoring case. */
export function creatable(choices: readonly Labelled[], text: string): boolean {
  const wanted = folded(text);
  return wanted.length > 0 && !choices.some((choice) => folded(choice.label) === wanted);
}
