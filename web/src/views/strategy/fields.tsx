import { createContext, memo, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from "react";
import { Button, IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Select } from "../../components/menus";
import { TextField } from "../../editor";
import { withWord } from "./rules";

// The kinds of field the strategy's sections are made of; each shows its value as text, with no
// add, remove or clear control, where the page is not its editor's.

export const Editable = createContext(false);

/**
 * Draws what the page holds at once, an edit still waiting among it: a text field that loses the focus
 * puts back what the page holds, and would otherwise put back what it held before the last keys.
 */
export const DrawNow = createContext<() => void>(() => undefined);

const EMPTY = "Empty";

function Label({ text, help }: { text: string; help?: string }) {
  return (
    <div className="flex flex-col">
      <span className="text-ui font-medium text-ink">{text}</span>
      {help && <span className="text-ui text-mute">{help}</span>}
    </div>
  );
}

function ReadOnly({ label, text }: { label: string; text: string | null }) {
  const empty = text === null || text.length === 0;
  return (
    <div role="group" aria-label={label} className={cx("text-body-md whitespace-pre-wrap", empty ? "text-mute" : "text-ink")} dir="auto">
      {empty ? EMPTY : text}
    </div>
  );
}

/** A field's frame: its label and help above the control. */
export function FieldRow({ label, help, children }: { label: string; help?: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <Label text={label} help={help} />
      {children}
    </div>
  );
}

/** A one-line or multi-line text; an empty text is none where the field allows none. */
export function TextItem({ label, help, placeholder, value, onChange, lines = false, required = false }: { label: string; help?: string; placeholder?: string; value: string | null; onChange: (value: string | null) => void; lines?: boolean; required?: boolean }) {
  const editable = useContext(Editable);
  const drawNow = useContext(DrawNow);
  return (
    <FieldRow label={label} help={help}>
      {editable ? (
        <TextField
          label={label}
          placeholder={placeholder}
          format={lines ? "post" : "line"}
          follows
          value={value ?? ""}
          onChange={(text) => onChange(text.length === 0 && !required ? null : text)}
          onBlur={drawNow}
          className={cx("rounded-md px-2 py-1 ring-1 ring-hairline focus-within:ring-focus", lines ? "min-h-8" : "h-[max(2rem,calc(1lh+0.5rem))] overflow-y-hidden [contain:size_layout] @max-[44em]/view:h-auto @max-[44em]/view:min-h-8 @max-[44em]/view:[contain:layout]")}
        />
      ) : (
        <ReadOnly label={label} text={value} />
      )}
    </FieldRow>
  );
}

/** A whole number with its unit, held in its bounds; empty is none. */
export function NumberItem({ label, help, unit, min, max, value, onChange }: { label: string; help?: string; unit: string; min: number; max: number; value: number | null; onChange: (value: number | null) => void }) {
  const editable = useContext(Editable);
  const [typed, setTyped] = useState(value === null ? "" : String(value));
  useEffect(() => {
    setTyped((current) => (current.trim() === "" ? value === null : Number(current) === value) ? current : value === null ? "" : String(value));
  }, [value]);
  if (!editable) return <FieldRow label={label} help={help}><ReadOnly label={label} text={value === null ? null : `${value} ${unit}`} /></FieldRow>;
  return (
    <FieldRow label={label} help={help}>
      <span className="flex items-center gap-2">
        <input
          type="number"
          inputMode="numeric"
          aria-label={label}
          min={min}
          max={max}
          step={1}
          value={typed}
          onChange={(event) => {
            const text = event.target.value;
            setTyped(text);
            if (text.trim() === "") return onChange(null);
            const n = Math.trunc(Number(text));
            if (Number.isFinite(n)) onChange(Math.min(max, Math.max(min, n)));
          }}
          onBlur={() => setTyped(value === null ? "" : String(value))}
          className="h-8 w-24 rounded-md border border-hairline bg-transparent px-2 text-ui text-ink"
        />
        <span className="text-ui text-mute">{unit}</span>
      </span>
    </FieldRow>
  );
}

export type Choice<V extends string> = { value: V; label: string };

/** One choice among a few; while one is chosen, "Clear" takes it off unless the field needs one. */
export function ChoiceItem<V extends string>({ label, help, options, value, onChange, required = false }: { label: string; help?: string; options: readonly Choice<V>[]; value: V | null; onChange: (value: V | null) => void; required?: boolean }) {
  const editable = useContext(Editable);
  const chosen = options.find((o) => o.value === value) ?? null;
  return (
    <FieldRow label={label} help={help}>
      {editable ? (
        <Select
          label={label}
          look="row"
          placeholder={EMPTY}
          value={value}
          options={[...options]}
          onChange={onChange}
          actions={value !== null && !required ? [{ label: "Clear", icon: "close", onClick: () => onChange(null) }] : []}
        />
      ) : (
        <ReadOnly label={label} text={chosen?.label ?? null} />
      )}
    </FieldRow>
  );
}

/** Several choices among a few, each pressed or not. */
export function ManyChoice<V extends string>({ label, help, options, value, onChange }: { label: string; help?: string; options: readonly Choice<V>[]; value: readonly V[]; onChange: (value: V[]) => void }) {
  const editable = useContext(Editable);
  if (!editable) return <FieldRow label={label} help={help}><ReadOnly label={label} text={options.filter((o) => value.includes(o.value)).map((o) => o.label).join(", ")} /></FieldRow>;
  return (
    <FieldRow label={label} help={help}>
      <div role="group" aria-label={label} className="flex flex-wrap gap-1.5">
        {options.map((option) => {
          const on = value.includes(option.value);
          return (
            <button
              key={option.value}
              type="button"
              aria-pressed={on}
              onClick={() => onChange(on ? value.filter((v) => v !== option.value) : options.map((o) => o.value).filter((v) => v === option.value || value.includes(v)))}
              className={cx("h-7 rounded-full border px-3 text-ui", on ? "border-primary bg-primary/10 text-ink" : "border-hairline text-body hover:bg-hairline-soft")}
            >
              {option.label}
            </button>
          );
        })}
      </div>
    </FieldRow>
  );
}

/** Words as chips; a word is added with Enter unless blank or already there, whatever its case. */
export function WordList({ label, help, placeholder, words, onChange }: { label: string; help?: string; placeholder: string; words: readonly string[]; onChange: (words: string[]) => void }) {
  const editable = useContext(Editable);
  const [typed, setTyped] = useState("");
  if (!editable) return <FieldRow label={label} help={help}><ReadOnly label={label} text={words.join(", ")} /></FieldRow>;
  return (
    <FieldRow label={label} help={help}>
      <div role="group" aria-label={label} className="flex flex-wrap items-center gap-1.5 rounded-md px-1 py-1 ring-1 ring-hairline">
        {words.map((word) => (
          <span key={word} className="inline-flex h-6 items-center gap-1 rounded-full bg-hairline-soft ps-2.5 pe-0.5 text-ui text-ink" dir="auto">
            {word}
            <IconButton size="sm" icon="close" label={`Take off “${word}”`} onClick={() => onChange(words.filter((w) => w !== word))} />
          </span>
        ))}
        <input
          aria-label={label}
          placeholder={placeholder}
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            event.preventDefault();
            const next = withWord(words, typed);
            if (next) onChange(next);
            setTyped("");
          }}
          className="h-6 min-w-[10rem] flex-1 rounded-sm bg-transparent px-1.5 text-ui text-ink placeholder:text-mute"
        />
      </div>
    </FieldRow>
  );
}

type RowProps<I> = {
  item: I;
  at: number;
  deps: unknown;
  editable: boolean;
  describe: (item: I, at: number) => string;
  setAt: (at: number, item: I) => void;
  remove: (at: number) => void;
  render: (item: I, set: (item: I) => void, at: number) => ReactNode;
};

// A row is drawn again only when its item, its place or what it reads beside it changed: a long
// strategy stays quick to type in.
const Row = memo(
  function Row<I>({ item, at, editable, describe, setAt, remove, render }: RowProps<I>) {
    return (
      <div className="drawn-near flex items-start gap-2 rounded-lg p-3 ring-1 ring-hairline [--drawn-near-size:10rem]">
        <div className="flex min-w-0 flex-1 flex-col gap-3">{render(item, (next) => setAt(at, next), at)}</div>
        {editable && <IconButton size="sm" icon="trash" label={`Remove ${describe(item, at)}`} onClick={() => remove(at)} />}
      </div>
    );
  },
  (a, b) => a.item === b.item && a.at === b.at && a.deps === b.deps && a.editable === b.editable,
) as <I>(props: RowProps<I>) => ReactNode;

/**
 * A list of items, each removable ("Remove " and its description), with an add button while there
 * is room under its maximum. `deps` is what the rows read beside their item.
 */
export function ItemList<I>({ label, help, items, max, add, make, describe, onChange, deps, children }: { label: string; help?: string; items: readonly I[]; max: number; add: string; make: () => I; describe: (item: I, at: number) => string; onChange: (items: I[]) => void; deps?: unknown; children: (item: I, set: (item: I) => void, at: number) => ReactNode }) {
  const editable = useContext(Editable);
  const latest = useRef({ items, onChange });
  latest.current = { items, onChange };
  const setAt = useCallback((at: number, item: I) => latest.current.onChange(latest.current.items.map((old, i) => (i === at ? item : old))), []);
  const remove = useCallback((at: number) => latest.current.onChange(latest.current.items.filter((_, i) => i !== at)), []);
  return (
    <div role="group" aria-label={label} className="flex flex-col gap-2">
      <Label text={label} help={help} />
      {!editable && items.length === 0 && <span className="text-body-md text-mute">{EMPTY}</span>}
      {items.map((item, at) => (
        <Row key={at} item={item} at={at} deps={deps} editable={editable} describe={describe} setAt={setAt} remove={remove} render={children} />
      ))}
      {editable && items.length < max && (
        <div>
          <Button icon="plus" onClick={() => onChange([...items, make()])}>
            {add}
          </Button>
        </div>
      )}
    </div>
  );
}
