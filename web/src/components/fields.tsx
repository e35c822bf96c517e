import { useEffect, useId, useLayoutEffect, useRef, useState, type InputHTMLAttributes, type ReactNode, type Ref } from "react";
import { Button, IconButton } from "./buttons";
import { cx } from "./cx";
import { run } from "../ipc/toasts";
import { isShortcut } from "../lib/keys";

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, "onChange" | "value"> & {
  value: string;
  onChange: (value: string) => void;
};

const INPUT = "h-8 w-full rounded-md border border-hairline bg-canvas-elevated px-2.5 text-body-md text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus disabled:opacity-60";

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

/** A labelled input; `hideLabel` keeps the label for assistive technology only, for a field whose row says what it is. */
export function Field({ label, note, mono = false, hideLabel = false, type = "text", value, onChange, className, ...rest }: InputProps & { label: string; note?: ReactNode; mono?: boolean; hideLabel?: boolean }) {
  const id = useId();
  const noteId = useId();
  const input = { id, value, onChange, "aria-describedby": note ? noteId : undefined, ...rest };
  return (
    <div className={cx("flex flex-col gap-1", className)}>
      <label htmlFor={id} className={hideLabel ? "sr-only" : "text-ui font-medium text-ink"}>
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

type GrowingTextProps = {
  value: string;
  onChange: (value: string) => void;
  label: string;
  placeholder?: string;
  /** Line breaks typed or pasted become spaces, and Enter submits. */
  singleLine?: boolean;
  onSubmit?: () => void;
  onCancel?: () => void;
  onBlur?: () => void;
  className?: string;
  spellCheck?: boolean;
  readOnly?: boolean;
  /** The text area itself, for a caller that keeps its caret. */
  ref?: Ref<HTMLTextAreaElement>;
};

/** A plain multi-line text box that grows with its text: Enter (one line) or Mod-Enter submits, Escape cancels. */
export function GrowingText({ value, onChange, label, placeholder, singleLine = false, onSubmit, onCancel, onBlur, className, spellCheck, readOnly, ref }: GrowingTextProps) {
  const box = useRef<HTMLTextAreaElement>(null);
  const held = (el: HTMLTextAreaElement | null) => {
    box.current = el;
    if (typeof ref === "function") ref(el);
    else if (ref) ref.current = el;
  };
  const fit = () => {
    const el = box.current;
    if (!el) return;
    el.style.height = "auto";
    el.style.height = `${el.scrollHeight}px`;
  };
  useLayoutEffect(fit, [value]);
  useEffect(() => {
    const el = box.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    let width = el.clientWidth;
    // A narrower box wraps the same text onto more lines.
    const observer = new ResizeObserver(() => {
      if (el.clientWidth === width) return;
      width = el.clientWidth;
      fit();
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return (
    <textarea
      ref={held}
      rows={1}
      aria-label={label}
      readOnly={readOnly}
      dir="auto"
      value={value}
      placeholder={placeholder}
      spellCheck={spellCheck}
      onChange={(e) => onChange(singleLine ? e.target.value.replace(/\r\n?|\n/g, " ") : e.target.value)}
      onBlur={onBlur}
      onKeyDown={(e) => {
        if (e.key === "Enter" && (singleLine || isShortcut(e.nativeEvent, "Enter"))) {
          e.preventDefault();
          onSubmit?.();
        } else if (e.key === "Escape" && onCancel) {
          e.preventDefault();
          onCancel();
        }
      }}
      className={cx("block resize-none overflow-hidden", className)}
    />
  );
}

/** A growing text box under its caption, at least two lines high. */
export function TextArea({ label, value, onChange, placeholder }: { label: string; value: string; onChange: (value: string) => void; placeholder?: string }) {
  return (
    <label className="flex flex-col gap-1">
      <span className="text-ui font-medium text-ink">{label}</span>
      <GrowingText
        label={label}
        value={value}
        onChange={onChange}
        placeholder={placeholder}
        className="min-h-[3.25rem] w-full rounded-md border border-hairline bg-canvas-elevated px-2.5 py-1.5 text-body-md text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus"
      />
    </label>
  );
}

/** "Copy", then "Copied" for two seconds after the text reached the clipboard; disabled for a blank text. */
export function CopyButton({ text, className }: { text: string; className?: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <Button
      className={className}
      disabled={text.trim().length === 0}
      onClick={async () => {
        if (await run(() => navigator.clipboard.writeText(text))) setCopied(true);
      }}
    >
      {copied ? "Copied" : "Copy"}
    </Button>
  );
}

export function CopyBox({ label, text }: { label: string; text: string }) {
  return (
    <div className="flex flex-col gap-1">
      <span className="text-ui font-medium text-ink">{label}</span>
      <div className="flex items-start gap-2">
        {/* Narrow, a command wraps rather than scroll: it is copied whole all the same. */}
        <pre className="min-w-0 flex-1 overflow-x-auto rounded-md bg-hairline-soft p-2 font-mono text-code @max-[44em]/view:whitespace-pre-wrap @max-[44em]/view:[overflow-wrap:anywhere]">{text}</pre>
        <CopyButton text={text} />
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
