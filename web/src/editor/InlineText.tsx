import { useEffect, useRef, useState } from "react";
import { cx } from "../components/cx";
import { GrowingText } from "../components/fields";
import { TextField, type TextFormat } from "./index";

/**
 * A text that edits in place and saves itself on leaving: Enter leaves, Escape cancels; an empty
 * or unchanged text is not sent, and a refused save shows the saved text again. With a `format` it
 * is the text field of that format, else a plain growing text box of one line.
 */
export function InlineText({ label, value, save, className, placeholder, format }: { label: string; value: string; save: (text: string) => Promise<boolean>; className?: string; placeholder?: string; format?: TextFormat }) {
  const [text, setText] = useState(value);
  const cancelled = useRef(false);
  useEffect(() => setText(value), [value]);
  const leave = async () => {
    const trimmed = text.trim();
    if (cancelled.current || trimmed.length === 0 || trimmed === value) {
      cancelled.current = false;
      setText(value);
      return;
    }
    setText(trimmed);
    if (!(await save(trimmed))) setText(value);
  };
  const look = cx("rounded-md border border-transparent bg-transparent px-2 text-body-md text-ink hover:border-hairline focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus", className);
  const blur = () => (document.activeElement instanceof HTMLElement ? document.activeElement.blur() : undefined);
  // Both boxes save when left, leave on submit and drop the edit on cancel.
  const editing = {
    label,
    value: text,
    placeholder,
    onChange: setText,
    onBlur: () => void leave(),
    onSubmit: blur,
    onCancel: () => {
      cancelled.current = true;
      blur();
    },
  };
  if (format) {
    return (
      <div className={cx(look, "py-1 focus-within:border-accent")}>
        <TextField format={format} {...editing} />
      </div>
    );
  }
  return (
    <GrowingText singleLine {...editing} className={cx(look, "min-h-8 py-1.5 leading-5")} />
  );
}
