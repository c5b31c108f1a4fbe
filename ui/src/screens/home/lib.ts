// The dashboard's quote of the day and greeting.

export const QUOTES: readonly string[] = [
  "千里之行，始于足下。",
  "不积跬步，无以至千里。",
  "温故而知新，可以为师矣。",
  "学而不思则罔，思而不学则殆。",
  "知识就是力量。 — 培根",
  "语言是思想的载体。",
  "每一天都是新的开始。",
  "坚持是成功的唯一秘诀。",
  "Words are the keys to the world.",
  "The limits of my language are the limits of my world.",
  "A word a day keeps the ignorance away.",
  "Learning is a treasure that will follow its owner everywhere.",
  "小词大用，日积月累。",
  "今天的努力是明天的底气。",
  "不要等明天，今天就行动。",
  "每一次复习，都是巩固。",
];

export const FIRST_QUOTE = "每天进步一点点";

const DAY_MS = 86_400_000;

/** Whole days since local midnight opening 31 December of the previous year (1 January gives 1), mod 16. */
export function quoteIndex(now: Date): number {
  const start = new Date(now.getFullYear() - 1, 11, 31);
  const days = Math.floor((now.getTime() - start.getTime()) / DAY_MS);
  return ((days % QUOTES.length) + QUOTES.length) % QUOTES.length;
}

export function greeting(hour: number): { glyph: string; text: string } {
  if (hour < 6) return { glyph: "", text: "夜深了" };
  if (hour < 9) return { glyph: "", text: "早上好" };
  if (hour < 12) return { glyph: "", text: "上午好" };
  if (hour < 14) return { glyph: "", text: "中午好" };
  if (hour < 18) return { glyph: "◇", text: "下午好" };
  if (hour < 21) return { glyph: "◐", text: "晚上好" };
  return { glyph: "", text: "晚上好" };
}

/** Fill of a task's bar: done over target in percent, at most 100. */
export function taskPercent(done: number, target: number): number {
  return Math.min(100, Math.round((100 * done) / Math.max(target, 1)));
}

/** Fill of the library-preparation bar: lists done over lists in percent, a sliver at the start. */
export function importPercent(status: { done: number; total: number }): number {
  if (!(status.total > 0)) return 0;
  return Math.max(5, Math.min(100, Math.round((100 * status.done) / status.total)));
}

/** The due queue split as the review screen will open it: words due, and new words it adds. */
export function splitQueue(due: readonly { phase?: string | null }[]): { due: number; fresh: number } {
  const fresh = due.filter((w) => w.phase === "new").length;
  return { due: due.length - fresh, fresh };
}

/** A due entry's badge: "新词" for a new word, its interval in days, else "学习中" (due within the day). */
export function dueBadge(w: { phase?: string | null; interval_days?: number | null }): string {
  if (w.phase === "new") return "新词";
  if (w.interval_days) return `${w.interval_days}d`;
  return "学习中";
}

/** A library word's badge: learned, studied but not yet learned, or never studied. */
export function libraryBadge(w: {
  is_learned?: number | null;
  total_reviews?: number | null;
}): "已学" | "学习中" | "新词" {
  if (w.is_learned) return "已学";
  return (w.total_reviews ?? 0) > 0 ? "学习中" : "新词";
}
