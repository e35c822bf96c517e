// Formatting helpers shared by every view. Numbers, dates and times follow the system's language.

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

// Building a formatter costs far more than using one: long lists format many times a frame.
const relativeFormats = new Map<string, Intl.RelativeTimeFormat>();

const dateFormats = new Map<string, Intl.DateTimeFormat>();

/** One formatter per language and options, kept for the page's life. */
export function dates(locale: string | undefined, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `${locale ?? ""} ${JSON.stringify(options)}`;
  let format = dateFormats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, options);
    dateFormats.set(key, format);
  }
  return format;
}

function relative(locale?: string) {
  const key = locale ?? "";
  let format = relativeFormats.get(key);
  if (!format) {
    format = new Intl.RelativeTimeFormat(locale, { numeric: "auto", style: "short" });
    relativeFormats.set(key, format);
  }
  return format;
}

/** Below a minute "now", then whole minutes, hours or days ago, rounded down. */
export function relativePast(at: number, now = Date.now(), locale?: string): string {
  const ago = Math.max(0, now - at);
  const f = relative(locale);
  if (ago < MINUTE) return f.format(0, "second");
  if (ago < HOUR) return f.format(-Math.floor(ago / MINUTE), "minute");
  if (ago < DAY) return f.format(-Math.floor(ago / HOUR), "hour");
  return f.format(-Math.floor(ago / DAY), "day");
}

/** The same form for a time ahead, rounded to the nearest minute, hour or day. */
export function relativeFuture(at: number, now = Date.now(), locale?: string): string {
  const ahead = Math.max(0, at - now);
  const f = relative(locale);
  if (ahead < MINUTE / 2) return f.format(0, "second");
  if (ahead < HOUR - MINUTE / 2) return f.format(Math.round(ahead / MINUTE), "minute");
  if (ahead < DAY - HOUR / 2) return f.format(Math.round(ahead / HOUR), "hour");
  return f.format(Math.round(ahead / DAY), "day");
}

/** A year-month-day text is a local calendar day, not midnight in UTC. */
function dateOf(at: number | string): Date {
  if (typeof at === "string") {
    const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(at);
    if (day) return new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3]));
    return new Date(at);
  }
  return new Date(at);
}

export function clockTime(at: number, locale?: string): string {
  return dates(locale, { hour: "numeric", minute: "2-digit" }).format(dateOf(at));
}

export function dayAndTime(at: number, locale?: string): string {
  return dates(locale, { weekday: "short", hour: "numeric", minute: "2-digit" }).format(dateOf(at));
}

export function dateAndTime(at: number, locale?: string): string {
  return dates(locale, { dateStyle: "medium", timeStyle: "short" }).format(dateOf(at));
}

export function shortDate(at: number | string, locale?: string): string {
  return dates(locale, { month: "short", day: "numeric" }).format(dateOf(at));
}

export function duration(ms: number): string {
  const minutes = Math.floor(Math.max(0, ms) / MINUTE);
  if (minutes < 1) return "under a minute";
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `${hours} h` : `${hours} h ${rest} min`;
}

export function number(n: number, locale?: string): string {
  return new Intl.NumberFormat(locale).format(n);
}

export function compactNumber(n: number, locale?: string): string {
  return new Intl.NumberFormat(locale, { notation: "compact", maximumFractionDigits: 1 }).format(n);
}

/** Grouped in thousands the English way, whatever the system's language (the move screen). */
export function englishNumber(n: number): string {
  return new Intl.NumberFormat("en-US").format(n);
}

export function money(usd: number): string {
  return `$${usd.toFixed(2)}`;
}

export function bytes(n: number): string {
  if (n < 1024) return n === 1 ? "1 byte" : `${n} bytes`;
  if (n < 1024 * 1024) return `${Math.round(n / 1024)} KB`;
  return `${(n / (1024 * 1024)).toFixed(1)} MB`;
}

export function countWith(n: number, singular: string, plural: string): string {
  return `${n} ${n === 1 ? singular : plural}`;
}

/** A web address without its scheme, a leading "www." or a trailing slash. */
export function address(url: string): string {
  return url
    .replace(/^[a-z][a-z0-9+.-]*:\/\//i, "")
    .replace(/^www\./i, "")
    .replace(/\/$/, "");
}

export function leadName(name: string | null | undefined, url: string): string {
  if (name && name.trim().length > 0) return name;
  const at = url.indexOf("/in/");
  if (at >= 0) {
    const tail = url.slice(at + 4).replace(/[/?#].*$/, "");
    if (tail.length > 0) {
      try {
        return decodeURIComponent(tail);
      } catch {
        return tail;
      }
    }
  }
  return url;
}

/** "a", "a and b", "a, b and c". */
export function joinAnd(items: string[]): string {
  if (items.length <= 1) return items.join("");
  return `${items.slice(0, -1).join(", ")} and ${items[items.length - 1]}`;
}

/** A count for a sidebar or tab badge: nothing for 0, "99+" above 99. */
export function badge(n: number | null | undefined): string | null {
  if (n === null || n === undefined || n <= 0) return null;
  return n > 99 ? "99+" : String(n);
}

/** A file's size on its card: whole kilobytes (at least 1), then megabytes, with one decimal below 10. */
export function fileSize(n: number): string {
  if (n < 1024 * 1024) return `${Math.max(1, Math.round(n / 1024))} KB`;
  if (n < 10 * 1024 * 1024) return `${(n / (1024 * 1024)).toFixed(1)} MB`;
  return `${Math.round(n / (1024 * 1024))} MB`;
}
