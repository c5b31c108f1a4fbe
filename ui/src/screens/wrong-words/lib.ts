// Filtering and texts of the wrong-word screen.
import type { ErrorPattern, WrongWordGroup, WrongWordRow } from "../../lib/types";

export const TABS: readonly { key: WrongWordGroup; label: string; button: string; none: string }[] = [
  { key: "recent", label: "近期", button: "复习近期错题", none: "近期没有错题" },
  { key: "frequent", label: "高频", button: "复习高频错题", none: "还没有高频错题" },
  { key: "stubborn", label: "顽固", button: "复习顽固词", none: "暂时没有顽固词" },
];

/** A word stays when its English (in lower case) or its Chinese contains the search text. */
export function matches(row: WrongWordRow, search: string): boolean {
  const text = search.trim();
  if (!text) return true;
  const lower = text.toLowerCase();
  return (row.english ?? "").toLowerCase().includes(lower) || (row.chinese ?? "").includes(text);
}

export function visibleWords(group: ErrorPattern | undefined, search: string): WrongWordRow[] {
  return (group?.words ?? []).filter((w) => matches(w, search));
}

export function emptyText(tab: WrongWordGroup, search: string): string {
  if (search.trim()) return "没有匹配的错题";
  return TABS.find((t) => t.key === tab)?.none ?? "";
}

/** The error badge: red from two errors on. */
export function errorCount(row: WrongWordRow): number {
  return typeof row.error_count === "number" && row.error_count > 0 ? row.error_count : 1;
}
