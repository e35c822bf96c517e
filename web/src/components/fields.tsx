import { useEffect, useId, useRef, useState, type InputHTMLAttributes, type ReactNode } from "react";
import { Button, cx, IconButton } from "./basics";
import { run } from "../ipc/toasts";
import { isShortcut } from "../lib/keys";

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, "onChange" | "value"> & {
  value: string;
  onChange: (value: string) => void;
};

const INPUT = "h-8 w-full rounded-md border border-hairline bg-canvas-elevated px-2.5 text-body-md text-ink placeholder:text-faint focus:border-accent focus:outline-none disabled:opacity-60";

export function PasswordField({ className, value, onChange, ...rest }: InputProps) {
  const [shown, setShown] = useState(false);
  return (
    <span className="relative block">
      <input {...rest} type={shown ? "text" : "password"} value={value} onChange={(e) => onChange(e.target.value)} className={cx(INPUT, "pe-9", className)} />
      <span className="absolute inset-y-0 end-1 flex items-center">
        <IconButton size="sm" icon={shown ? "eyeOff" : "eye"} label={shown ? "Hide it" : "Show it"} onClick={() => setShown(!shown)} />
      </span>
    </span>
  );
}

export function Field({ label, note, mono = false, type = "text", value, onChange, className, ...rest }: InputProps & { label: string; note?: ReactNode; mono?: boolean }) {
  const id = useId();
  const noteId = useId();
  const input = { id, value, onChange, "aria-describedby": note ? noteId : undefined, ...rest };
  return (
    <div className={cx("flex flex-col gap-1", className)}>
      <label htmlFor={id} className="text-ui font-medium text-ink">
        {label}
      </label>
      {type === "password" ? (
        <PasswordField {...input} className={mono ? "font-mono" : undefined} />
      ) : (
        <input {...input} type={type} onChange={(e) => onChange(e.target.value)} className={cx(INPUT, mono && "font-mono")} />
      )}
      {note && (
        <span id={noteId} className="text-body-sm text-mute">
          {note}
        </span>
      )}
    </div>
  );
}

/** A labelled text area of a few lines, laid out in the direction of what is typed. */
export function TextArea({ label, value, onChange, rows = 2, placeholder, maxLength, className }: { label: string; value: string; onChange: (value: string) => void; rows?: number; placeholder?: string; maxLength?: number; className?: string }) {
  const id = useId();
  return (
    <div className={cx("flex flex-col gap-1", className)}>
      <label htmlFor={id} className="text-ui font-medium text-ink">
        {label}
      </label>
      <textarea
        id={id}
        dir="auto"
        rows={rows}
        value={value}
        placeholder={placeholder}
        maxLength={maxLength}
        onChange={(e) => onChange(e.target.value)}
        className="w-full resize-none rounded-md border border-hairline bg-canvas-elevated px-2.5 py-1.5 text-body-md text-ink placeholder:text-faint focus:border-accent focus:outline-none"
      />
    </div>
  );
}

/**
 * A text that edits in place and saves itself on leaving: Enter leaves, Escape cancels; an empty
 * or unchanged text is not sent, and a refused save shows the saved text again.
 */
export function InlineText({ label, value, save, className, placeholder }: { label: string; value: string; save: (text: string) => Promise<boolean>; className?: string; placeholder?: string }) {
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
  return (
    <input
      aria-label={label}
      dir="auto"
      value={text}
      placeholder={placeholder}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => void leave()}
      onKeyDown={(e) => {
        if (e.key === "Enter") e.currentTarget.blur();
        if (e.key === "Escape") {
          cancelled.current = true;
          e.currentTarget.blur();
        }
      }}
      className={cx("h-8 rounded-md border border-transparent bg-transparent px-2 text-body-md text-ink hover:border-hairline focus:border-accent focus:outline-none", className)}
    />
  );
}

export function CopyBox({ label, text }: { label: string; text: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <div className="flex flex-col gap-1">
      <span className="text-ui font-medium text-ink">{label}</span>
      <div className="flex items-start gap-2">
        <pre className="min-w-0 flex-1 overflow-x-auto rounded-md bg-hairline-soft p-2 font-mono text-code">{text}</pre>
        <Button
          onClick={async () => {
            if (await run(() => navigator.clipboard.writeText(text))) setCopied(true);
          }}
        >
          {copied ? "Copied" : "Copy"}
        </Button>
      </div>
    </div>
  );
}

/** A view's find box: Cmd-F opens and focuses it, Escape empties and closes it. */
export function FindBox({ value, onChange, placeholder = "Find in view…" }: { value: string; onChange: (text: string) => void; placeholder?: string }) {
  const [open, setOpen] = useState(value.length > 0);
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (!isShortcut(event, "f")) return;
      event.preventDefault();
      setOpen(true);
      setTimeout(() => input.current?.focus());
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, []);
  if (!open) return null;
  return (
    <input
      ref={input}
      type="search"
      aria-label="Find in view"
      placeholder={placeholder}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      onBlur={() => value.length === 0 && setOpen(false)}
      onKeyDown={(e) => {
        if (e.key === "Escape") {
          onChange("");
          setOpen(false);
        }
      }}
      className={cx(INPUT, "h-7 w-56")}
    />
  );
}
