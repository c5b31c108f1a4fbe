// Paths of the history API ("/learn", "/word-detail?id=3"), shared by every screen.
import { useEffect, useState } from "preact/hooks";

export interface Place {
  path: string;
  search: string;
}

const listeners = new Set<() => void>();

function normalisedPath(pathname: string): string {
  // The desktop window opens the asset "/index.html": that is the home screen.
  if (pathname === "/index.html" || pathname === "") return "/";
  return pathname.length > 1 && pathname.endsWith("/") ? pathname.slice(0, -1) : pathname;
}

export function currentPlace(): Place {
  return { path: normalisedPath(location.pathname), search: location.search };
}

function announce(): void {
  for (const listener of listeners) listener();
}

if (typeof window !== "undefined") {
  window.addEventListener("popstate", announce);
  const place = currentPlace();
  // Drop the launch token from the address bar once the page holds its cookie.
  if (location.pathname !== place.path || new URLSearchParams(location.search).has("token")) {
    const query = new URLSearchParams(location.search);
    query.delete("token");
    const rest = query.toString();
    history.replaceState(history.state, "", place.path + (rest ? "?" + rest : "") + location.hash);
  }
}

function depth(): number {
  const state = history.state as { depth?: unknown } | null;
  return state && typeof state.depth === "number" ? state.depth : 0;
}

export function navigate(to: string, replace = false): void {
  if (replace) history.replaceState({ depth: depth() }, "", to);
  else history.pushState({ depth: depth() + 1 }, "", to);
  window.scrollTo(0, 0);
  announce();
}

/** Back to the previous screen, or home when this page was the first one. */
export function goBack(): void {
  if (depth() > 0) history.back();
  else navigate("/");
}

export function usePlace(): Place {
  const [place, setPlace] = useState(currentPlace);
  useEffect(() => {
    const update = () => setPlace(currentPlace());
    listeners.add(update);
    return () => {
      listeners.delete(update);
    };
  }, []);
  return place;
}

/** Click handler for in-app links: plain left clicks move without reloading the page. */
export function followLink(event: MouseEvent, href: string): void {
  if (event.defaultPrevented || event.button !== 0) return;
  if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
  event.preventDefault();
  navigate(href);
}
