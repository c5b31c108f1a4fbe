// The bottom navigation's items and the learner's list of hidden ones.
import { useEffect, useState } from "preact/hooks";
import { kv } from "../lib/kv";
import { LatestOnly } from "../lib/load";

export const NAV_HIDDEN_KEY = "vocab_nav_hidden";
export const NAV_CHANGE_EVENT = "nav-change";

export type NavIcon = "house" | "book" | "brain" | "library" | "trend" | "sliders";

export interface NavItem {
  path: string;
  label: string;
  icon: NavIcon;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { path: "/", label: "首页", icon: "house" },
  { path: "/learn", label: "学习", icon: "book" },
  { path: "/review-mms", label: "复习", icon: "brain" },
  { path: "/words", label: "词库", icon: "library" },
  { path: "/progress", label: "进度", icon: "trend" },
  { path: "/settings", label: "设置", icon: "sliders" },
];

/** The hidden paths stored as JSON text; anything but an array of texts reads as none hidden. */
export function parseHidden(text: string | null): string[] {
  if (!text) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
  } catch {
    return [];
  }
}

export function isActive(itemPath: string, currentPath: string): boolean {
  return itemPath === "/" ? currentPath === "/" : currentPath.startsWith(itemPath);
}

/** The items shown in the bar; settings always stays so that the editor remains reachable. */
export function visibleItems(hidden: readonly string[]): NavItem[] {
  return NAV_ITEMS.filter((item) => item.path === "/settings" || !hidden.includes(item.path));
}

// Writes land one after another, in the order they were made; until the newest has landed,
// readers get it from memory, so quick successive changes never read back an older list.
let writes: Promise<void> = Promise.resolve();
let newest: string[] | null = null;

export async function readHidden(): Promise<string[]> {
  if (newest) return newest;
  return parseHidden(await kv.read(NAV_HIDDEN_KEY));
}

export function writeHidden(hidden: string[]): Promise<void> {
  newest = hidden;
  const done = writes.then(() => kv.write(NAV_HIDDEN_KEY, JSON.stringify(hidden)));
  writes = done.catch(() => {});
  return done.finally(() => {
    if (newest === hidden) newest = null;
    window.dispatchEvent(new Event(NAV_CHANGE_EVENT));
  });
}

/** The hidden paths, read again whenever they change; the setter only changes what this view shows. */
export function useHidden(): [string[], (hidden: string[]) => void] {
  const [hidden, setHidden] = useState<string[]>([]);
  useEffect(() => {
    // Only the newest read counts, and none once the view has gone.
    const latest = new LatestOnly();
    const refresh = () => latest.start(readHidden(), (read) => read.ok && setHidden(read.data));
    refresh();
    window.addEventListener(NAV_CHANGE_EVENT, refresh);
    return () => {
      latest.stop();
      window.removeEventListener(NAV_CHANGE_EVENT, refresh);
    };
  }, []);
  return [hidden, setHidden];
}
