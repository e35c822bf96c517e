import type { ButtonHTMLAttributes, ReactNode } from "react";
import { cx } from "./cx";
import { Icon, rowIcon, type IconName } from "./icons";
import type { Side } from "./placement";
import { Spinner } from "./status";
import { Tooltip } from "./tooltips";

export type ButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, "children"> & {
  variant?: "primary" | "ghost";
  busy?: boolean;
  icon?: IconName;
  children: ReactNode;
};

// A busy button keeps the focus a press gave it: it is marked disabled rather than made so, and
// refuses presses (and a form's submission through it) until its work is done.
export function Button({ variant = "ghost", busy = false, icon, disabled, className, children, type = "button", onClick, ...rest }: ButtonProps) {
  return (
    <button
      type={type}
      disabled={disabled}
      aria-disabled={busy || undefined}
      aria-busy={busy || undefined}
      onClick={(event) => {
        if (busy) return event.preventDefault();
        onClick?.(event);
      }}
      className={cx(
        "inline-flex min-h-7 shrink-0 items-center justify-center gap-1.5 rounded-md px-3 text-ui font-medium whitespace-nowrap disabled:opacity-50 aria-disabled:opacity-50",
        variant === "primary" ? "bg-primary text-on-primary" : "border border-hairline text-ink hover:bg-hairline-soft",
        className,
      )}
      {...rest}
    >
      {busy ? <Spinner /> : icon ? <Icon name={icon} size={14} className="shrink-0" /> : null}
      {children}
    </button>
  );
}

/** A text button without a frame, for quiet choices under a form. */
export function TextButton({ className, type = "button", ...rest }: ButtonHTMLAttributes<HTMLButtonElement>) {
  return <button type={type} className={cx("text-ui text-link hover:underline disabled:opacity-50", className)} {...rest} />;
}

export type IconButtonProps = {
  icon: IconName;
  label: string;
  hint?: string;
  keys?: string[];
  points?: string[];
  size?: "md" | "sm";
  tone?: "ghost" | "outline" | "accent";
  disabled?: boolean;
  pressed?: boolean;
  side?: Side;
  onClick?: () => void;
  className?: string;
  /**
   * One of a long list's row actions, shown while the row is hovered or holds the focus: its label
   * shows in the list's one tooltip (`ListTips`) and its icon, at the small size, is drawn only while
   * shown (`rowIcon`).
   */
  inList?: boolean;
};

export function IconButton({ icon, label, hint, keys, points, size = "md", tone = "ghost", disabled = false, pressed, side, onClick, className, inList = false }: IconButtonProps) {
  const button = (
    <button
      type="button"
      aria-label={label}
      aria-disabled={disabled || undefined}
      aria-pressed={pressed}
      data-tip={inList ? label : undefined}
      onClick={() => {
        if (!disabled) onClick?.();
      }}
      className={cx(
        "inline-flex shrink-0 items-center justify-center rounded-full",
        size === "md" ? "size-7" : "size-6",
        tone === "outline" && "border border-hairline",
        tone === "accent" ? "bg-primary text-on-primary" : "text-mute hover:bg-hairline-soft hover:text-ink",
        // A row's action shows its icon only while the row is hovered or holds the focus, and its pressed look with it.
        pressed && (inList ? "text-ink group-focus-within:bg-hairline group-hover:bg-hairline" : "bg-hairline text-ink"),
        disabled && "opacity-50",
        inList && rowIcon(icon),
        className,
      )}
    >
      {!inList && <Icon name={icon} size={size === "md" ? 16 : 14} />}
    </button>
  );
  if (inList) return button;
  return (
    <Tooltip label={label} hint={hint} keys={keys} points={points} side={side}>
      {button}
    </Tooltip>
  );
}
