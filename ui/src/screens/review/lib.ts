// Texts of the review screens that depend on the scheduler's numbers.
import type { Direction } from "../../components/cards";
import type { ReviewEntry, SchedulerResult } from "../../lib/types";

/** The front's prompt: recall the side the card does not show. */
export function recallHint(direction: Direction): string {
  return `点击回忆${direction === "en" ? "释义" : "英文"}`;
}

export const GRADES: readonly { grade: number; label: string; look: "outline" | "secondary" | "primary" }[] = [
  { grade: 0, label: "完全忘了", look: "outline" },
  { grade: 1, label: "很模糊", look: "outline" },
  { grade: 2, label: "有点印象", look: "secondary" },
  { grade: 3, label: "想起来了", look: "secondary" },
  { grade: 4, label: "比较熟", look: "primary" },
  { grade: 5, label: "脱口而出", look: "primary" },
];

function present(n: number | null | undefined): n is number {
  return typeof n === "number" && Number.isFinite(n);
}

/**
 * "间隔 {days}天 · EF {ease}": a new entry has no interval (shown empty) and no ease (0.0). An
 * FSRS word keeps its retrievability in that column, shown as "记忆保持率 {n}%".
 */
export function intervalLine(entry: ReviewEntry): string {
  const days = present(entry.interval_days) ? String(entry.interval_days) : "";
  const ease = present(entry.ease_factor) ? entry.ease_factor : 0;
  if (entry.algorithm === "fsrs" && entry.phase !== "new") return `间隔 ${days}天 · 记忆保持率 ${Math.round(ease)}%`;
  return `间隔 ${days}天 · EF ${ease.toFixed(1)}`;
}

/** The split of a review list: words due and new words the queue added, as "待复习 18 · 新词 20". */
export function queueSplit(entries: readonly { phase?: string | null }[]): {
  due: number;
  fresh: number;
  text: string;
} {
  const fresh = entries.filter((e) => e.phase === "new").length;
  const due = entries.length - fresh;
  return { due, fresh, text: `待复习 ${due} · 新词 ${fresh}` };
}

export type Phase = "new" | "learning" | "review" | "mastered" | "suspended";

export const PHASES: Record<Phase, { label: string; tone: string }> = {
  new: { label: "新词", tone: "bg-blue-100 text-blue-800 dark:bg-blue-500/20 dark:text-blue-300" },
  learning: { label: "学习中", tone: "bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300" },
  review: { label: "复习中", tone: "bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300" },
  mastered: { label: "已掌握", tone: "bg-purple-100 text-purple-800 dark:bg-purple-500/20 dark:text-purple-300" },
  suspended: { label: "已暂停", tone: "bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-300" },
};

/** The phase to badge: the result on show, else the entry's; unknown phases show as new. */
export function badgePhase(result: SchedulerResult | null, entry: ReviewEntry | null): Phase {
  const phase = result?.phase || entry?.phase || "new";
  return phase in PHASES ? (phase as Phase) : "new";
}

/**
 * When the word comes back, as the result panel says it. A result that gives neither minutes
 * nor days (an FSRS word answered "forget" is due again the same day) is read from its next
 * review date against `today`, the local date "YYYY-MM-DD".
 */
export function nextTimeLine(result: SchedulerResult, today: string): string {
  const minutes = result.interval_minutes ?? 0;
  const days = result.interval_days ?? 0;
  if (result.phase === "learning" && minutes > 0) {
    const span = minutes >= 60 ? `${Number((minutes / 60).toFixed(1))} 小时` : `${minutes} 分钟`;
    return `将在 ${span} 后再次出现`;
  }
  if (result.phase === "review" && days > 0) return `下次复习：${days} 天后`;
  const next = typeof result.next_review_date === "string" ? result.next_review_date.trim() : "";
  if (!next || result.phase === "mastered" || result.phase === "suspended") return "";
  const date = next.slice(0, 10);
  const time = next.length > 10 ? next.slice(11, 16) : "";
  if (date <= today) return time ? `下次复习：今天 ${time}` : "下次复习：今天之内";
  return `下次复习：${date}${time ? " " + time : ""}`;
}

/** The local date of `now` as "YYYY-MM-DD". */
export function localDay(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}
