import { z } from "zod";
import { rememberedGet, rememberedSet } from "./storage";

export const SECTIONS = ["agent", "leads", "content", "work", "settings"] as const;
export type Section = (typeof SECTIONS)[number];

export const SECTION_LABELS: Record<Section, string> = {
  agent: "Agent",
  leads: "Leads",
  content: "Content",
  work: "Work",
  settings: "Settings",
};

export const PAGES = {
  leads: ["leads", "companies", "activities", "schedules", "runs", "analytics"],
  content: ["ideas", "drafts", "scheduled", "published", "insights", "refs", "assets", "channels", "strategy"],
  work: ["mine", "active", "backlog", "all", "projects"],
  settings: ["account", "org", "collection", "linkedin", "publishing", "zezarir", "ai", "skills", "github", "app"],
} as const;

export type PagedSection = keyof typeof PAGES;
export type PageOf<S extends PagedSection> = (typeof PAGES)[S][number];
export type AnyPage = PageOf<PagedSection>;

export const PAGE_LABELS: Record<AnyPage, string> = {
  leads: "Leads",
  companies: "Companies",
  activities: "Activities",
  schedules: "Schedules",
  runs: "Runs",
  analytics: "Analytics",
  ideas: "Ideas",
  drafts: "Drafts",
  scheduled: "Scheduled",
  published: "Published",
  insights: "Insights",
  refs: "Refs",
  assets: "Assets",
  channels: "Channels",
  strategy: "Strategy",
  mine: "My issues",
  active: "Active",
  backlog: "Backlog",
  all: "All issues",
  projects: "Projects",
  account: "Account",
  org: "Org",
  collection: "Collection",
  linkedin: "LinkedIn health",
  publishing: "Publishing",
  zezarir: "Zezarir",
  ai: "AI",
  skills: "Skills",
  github: "GitHub",
  app: "App",
};

export const VIEWS = {
  activities: ["review", "writing", "feed"],
  schedules: ["queue", "published", "failed"],
} as const;
export type ViewPage = keyof typeof VIEWS;
export type ViewOf<P extends ViewPage> = (typeof VIEWS)[P][number];

export const VIEW_LABELS: Record<string, string> = {
  review: "To review",
  writing: "Writing",
  feed: "Feed",
  queue: "Queue",
  published: "Published",
  failed: "Failed",
};

export type Pages = { [S in PagedSection]: PageOf<S> };
export type Views = { activities: ViewOf<"activities">; schedules: ViewOf<"schedules"> };

export const DEFAULT_PAGES: Pages = { leads: "leads", content: "ideas", work: "mine", settings: "account" };
export const DEFAULT_VIEWS: Views = { activities: "review", schedules: "queue" };

const SectionSchema = z.enum(SECTIONS);
const PagesSchema = z.object({
  leads: z.enum(PAGES.leads),
  content: z.enum(PAGES.content),
  work: z.enum(PAGES.work),
  settings: z.enum(PAGES.settings),
});
const ViewsSchema = z.object({ activities: z.enum(VIEWS.activities), schedules: z.enum(VIEWS.schedules) });

export type Navigation = { section: Section; pages: Pages; views: Views };

export function hasPages(section: Section): section is PagedSection {
  return section !== "agent";
}

export function isPageOf(section: PagedSection, page: string): boolean {
  return (PAGES[section] as readonly string[]).includes(page);
}

export function isViewOf(page: string, view: string): page is ViewPage {
  return page in VIEWS && (VIEWS[page as ViewPage] as readonly string[]).includes(view);
}

/** Where the window was when it closed; anything foreign falls back to the defaults. */
export function restoreNavigation(): Navigation {
  const views = rememberedGet("views", ViewsSchema, DEFAULT_VIEWS);
  return {
    section: rememberedGet("screen", SectionSchema, "leads"),
    pages: rememberedGet("pages", PagesSchema, DEFAULT_PAGES) as Pages,
    views: { ...DEFAULT_VIEWS, ...views } as Views,
  };
}

/**
 * Going to a section opens the given page, or its first page when none is given (so choosing a
 * section row always starts at its first page); the choice is remembered for the next start.
 */
export function go(now: Navigation, section: Section, page?: string | null, view?: string | null): Navigation {
  rememberedSet("screen", section);
  if (!hasPages(section)) return { ...now, section };
  const target = page ?? PAGES[section][0];
  let pages = now.pages;
  if (isPageOf(section, target)) {
    pages = { ...now.pages, [section]: target } as Pages;
    rememberedSet("pages", pages);
  }
  let views = now.views;
  const open = pages[section];
  if (view && isViewOf(open, view)) {
    views = { ...now.views, [open]: view } as Views;
    rememberedSet("views", views);
  }
  return { section, pages, views };
}
