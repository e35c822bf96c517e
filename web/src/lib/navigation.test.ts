import { beforeEach, describe, expect, it } from "vitest";
import { go, restoreNavigation } from "./navigation";

class MemoryStorage {
  items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
}

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  (globalThis as { window?: unknown }).window = { localStorage: storage };
});

describe("navigation", () => {
  it("falls back to every default page when one remembered page is foreign", () => {
    storage.setItem("remembered:pages", JSON.stringify({ leads: "runs", content: "refs", work: "nowhere", settings: "app" }));
    expect(restoreNavigation().pages).toEqual({ leads: "leads", content: "ideas", work: "mine", settings: "account" });
  });

  it("gives leads for a remembered section outside the five, and for unreadable JSON", () => {
    storage.setItem("remembered:screen", JSON.stringify("garden"));
    expect(restoreNavigation().section).toBe("leads");
    storage.setItem("remembered:screen", "{not json");
    expect(restoreNavigation().section).toBe("leads");
  });

  it("opens a section at its first page, and a restart restores the last page", () => {
    let nav = restoreNavigation();
    nav = go(nav, "content", "refs");
    nav = go(nav, "leads", null);
    expect(restoreNavigation()).toMatchObject({ section: "leads", pages: { content: "refs" } });
    nav = go(nav, "content", null);
    expect(nav.pages.content).toBe("ideas");
    storage.setItem("remembered:pages", JSON.stringify({ ...nav.pages, content: "refs" }));
    expect(restoreNavigation().pages.content).toBe("refs");
  });

  it("remembers a view for its page and ignores a page that does not fit the section", () => {
    let nav = restoreNavigation();
    nav = go(nav, "leads", "schedules", "failed");
    expect(nav.views.schedules).toBe("failed");
    expect(restoreNavigation().views).toEqual({ activities: "review", schedules: "failed" });
    nav = go(nav, "work", "ideas");
    expect(nav.pages.work).toBe("mine");
  });

  it("keeps the page when storage refuses writes", () => {
    (globalThis as { window?: unknown }).window = {
      localStorage: {
        getItem: () => {
          throw new Error("denied");
        },
        setItem: () => {
          throw new Error("full");
        },
      },
    };
    const nav = go(restoreNavigation(), "settings", "github");
    expect(nav).toMatchObject({ section: "settings", pages: { settings: "github" } });
  });
});
