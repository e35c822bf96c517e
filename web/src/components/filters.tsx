import { useEffect, useRef, useState } from "react";
import { Button, IconButton } from "./buttons";
import { cx } from "./cx";
import { KeyCap } from "./keys";
import { Icon, type IconName } from "./icons";
import { useDismiss } from "./menus";
import { chipText, chosenValues, cleared, isSet, pick, searchOptions, type FilterGroup } from "../lib/filters";
import { popoverRef } from "./focus";

export type IconedGroup = FilterGroup & { icon: IconName };

function inTextEntry(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  return !!el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.tagName === "SELECT" || el.isContentEditable);
}

export function FilterMenu({ groups, onChange, look = "round" }: { groups: IconedGroup[]; onChange: (group: IconedGroup) => void; look?: "round" | "add" }) {
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [unfolded, setUnfolded] = useState<string | null>(null);
  const close = () => {
    setOpen(false);
    setTyped("");
    setUnfolded(null);
  };
  const ref = useDismiss(open, close);
  const search = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (look !== "round") return;
    const key = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() !== "f" || event.metaKey || event.ctrlKey || event.altKey || event.shiftKey) return;
      if (inTextEntry(event.target)) return;
      event.preventDefault();
      setOpen(true);
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, [look]);

  useEffect(() => {
    if (open) search.current?.focus();
  }, [open]);

  const found = searchOptions(groups, typed);
  const anySet = groups.some(isSet);
  const choose = (group: IconedGroup, value: string) => onChange(pick(group, value) as IconedGroup);

  return (
    <div ref={ref} className="relative inline-flex">
      {look === "round" ? (
        <IconButton icon="filter" label="Filter" keys={["F"]} tone="outline" onClick={() => setOpen(!open)} />
      ) : (
        <IconButton icon="plus" size="sm" label="Add a filter" onClick={() => setOpen(!open)} />
      )}
      {open && (
        // A field is no menu item: the popover is a dialog holding the field and the menu of filters.
        <div ref={popoverRef} role="dialog" aria-label="Filters" className="absolute top-full end-0 z-40 mt-1 w-64 rounded-lg bg-popover p-1 shadow-lg ring-1 ring-hairline">
          <div className="flex items-center gap-1 px-1">
            <input
              ref={search}
              aria-label="Add filter"
              placeholder="Add Filter…"
              value={typed}
              onChange={(e) => setTyped(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter" && found.length > 0) {
                  e.preventDefault();
                  choose(found[0].group as IconedGroup, found[0].option.value);
                  close();
                }
              }}
              className="h-7 min-w-0 flex-1 rounded-sm bg-transparent text-ui text-ink"
            />
            <KeyCap>F</KeyCap>
          </div>
          <div className="my-1 h-px bg-divider" />
          {typed.trim().length > 0 && found.length === 0 ? (
            <p role="status" className="px-2 py-1.5 text-ui text-mute">
              No filters found
            </p>
          ) : (
            <div role="menu" aria-label="Filters">
              {typed.trim().length > 0 ? (
                found.map(({ group, option }) => (
                  <button
                    key={`${group.key}:${option.value}`}
                    type="button"
                    role="menuitem"
                    onClick={() => {
                      choose(group as IconedGroup, option.value);
                      close();
                    }}
                    className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-start text-ui text-ink hover:bg-menu-highlight"
                  >
                    <Icon name={(group as IconedGroup).icon} />
                    <span className="text-mute">{group.label}</span>
                    <span className="min-w-0 flex-1 truncate">{option.label}</span>
                  </button>
                ))
              ) : (
                groups.map((group) => (
                  <div key={group.key}>
                    <button
                      type="button"
                      role="menuitem"
                      aria-expanded={unfolded === group.key}
                      onClick={() => setUnfolded(unfolded === group.key ? null : group.key)}
                      className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-start text-ui text-ink hover:bg-menu-highlight"
                    >
                      <Icon name={group.icon} />
                      <span className="flex-1">{group.label}</span>
                      {isSet(group) && <span className="truncate text-body-sm text-mute">{chipText(group).values}</span>}
                      <Icon name="chevronRight" size={12} />
                    </button>
                    {unfolded === group.key && (
                      <div className="ms-6 flex flex-col">
                        {group.options.map((option) => {
                          const ticked = chosenValues(group).includes(option.value);
                          return (
                            <button
                              key={option.value}
                              type="button"
                              role="menuitemcheckbox"
                              aria-checked={ticked}
                              onClick={() => choose(group, option.value)}
                              className="flex w-full items-center gap-2 rounded-md px-2 py-1 text-start text-ui text-ink hover:bg-menu-highlight"
                            >
                              <span className="w-4">{ticked && <Icon name="check" size={14} />}</span>
                              <span className="min-w-0 flex-1 truncate">{option.label}</span>
                              {option.count !== undefined && option.count !== null && <span className="text-body-sm text-mute">{option.count}</span>}
                            </button>
                          );
                        })}
                      </div>
                    )}
                  </div>
                ))
              )}
              {anySet && typed.trim().length === 0 && (
                <>
                  <div role="separator" className="my-1 h-px bg-divider" />
                  <button
                    type="button"
                    role="menuitem"
                    onClick={() => {
                      for (const group of groups) if (isSet(group)) onChange(cleared(group) as IconedGroup);
                      close();
                    }}
                    className="flex w-full items-center rounded-md px-2 py-1.5 text-start text-ui text-ink hover:bg-menu-highlight"
                  >
                    Clear filters
                  </button>
                </>
              )}
            </div>
          )}
        </div>
      )}
    </div>
  );
}

export function FilterChips({ groups, onChange }: { groups: IconedGroup[]; onChange: (group: IconedGroup) => void }) {
  const set = groups.filter(isSet);
  if (set.length === 0) return null;
  return (
    <div className="flex flex-wrap items-center gap-1.5">
      {set.map((group) => {
        const { verb, values } = chipText(group);
        return (
          <span key={group.key} className="inline-flex h-7 items-center gap-1 rounded-full border border-hairline ps-2.5 pe-1 text-ui">
            <Icon name={group.icon} size={14} />
            <span className="text-ink">{group.label}</span>
            <span className="text-mute">{verb}</span>
            <span className="text-ink">{values}</span>
            <IconButton size="sm" icon="close" label={`Remove the ${group.label} filter`} onClick={() => onChange(cleared(group) as IconedGroup)} />
          </span>
        );
      })}
      <FilterMenu groups={groups} onChange={onChange} look="add" />
      <Button className={cx("border-none")} onClick={() => set.forEach((group) => onChange(cleared(group) as IconedGroup))}>
        Clear
      </Button>
    </div>
  );
}

export function HiddenByFilters({ hidden, onClear, counted = String }: { hidden: number; onClear: () => void; counted?: (n: number) => string }) {
  if (hidden <= 0) return null;
  return (
    <div className="flex items-center justify-center gap-2 py-3 text-ui text-mute">
      <span>{counted(hidden)} hidden by filters</span>
      <Button onClick={onClear}>Clear Filters</Button>
    </div>
  );
}
