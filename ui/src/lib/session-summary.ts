// The end-of-session summary of the card screens: what this visit's answers did, worked out
// from the answers themselves and from the day's counters read before and after the visit.
import type { Achievement } from "./types";

/** The answers of one visit, kept as the visit goes (and across a detour to a word's details). */
export interface Tally {
  startedAt: number;
  /** One entry per recorded answer, in order: the word, and whether the screen counts it right. */
  answers: { id: number; english: string; right: boolean; again: boolean }[];
}

/** What the core said before or after the visit: the day's correct answers, the points, the earned achievements. */
export interface Snapshot {
  todayCorrect: number;
  todayReviewed: number;
  xp: number;
  earned: string[];
  dueCount: number;
}

export interface SummaryFigures {
  answered: number;
  correct: number;
  /** Words of this visit to practise again, each once, in the order they were first missed. */
  again: string[];
  seconds: number;
  xp: number;
  /** Achievements earned by this visit's answers (earned after, not before). */
  achievements: Achievement[];
  /** Words still due after the visit; the next step is to review them. */
  dueLeft: number;
}

export function startTally(now: number): Tally {
  return { startedAt: now, answers: [] };
}

export function addAnswer(tally: Tally, answer: Tally["answers"][number]): Tally {
  return { ...tally, answers: [...tally.answers, answer] };
}

/** The tally without its last answer (the answer was taken back). */
export function dropLastAnswer(tally: Tally): Tally {
  return { ...tally, answers: tally.answers.slice(0, -1) };
}

function whole(n: unknown): number {
  return typeof n === "number" && Number.isFinite(n) ? n : 0;
}

/**
 * The figures of a finished visit. The correct count is the change of the day's counter when
 * both snapshots are there and the day's reviews grew by exactly this visit's answers (so it
 * agrees with the home screen); otherwise the screen's own verdicts are counted.
 */
export function summarize(
  tally: Tally,
  before: Snapshot | null,
  after: Snapshot | null,
  achievements: readonly Achievement[],
  now: number,
): SummaryFigures {
  const answered = tally.answers.length;
  const sameDay = before && after && after.todayReviewed - before.todayReviewed === answered;
  const correct = sameDay
    ? Math.max(0, Math.min(answered, after.todayCorrect - before.todayCorrect))
    : tally.answers.filter((a) => a.right).length;
  // A word counts as to practise again when its last answer in the visit was not a sure one.
  const last = new Map<number, { english: string; again: boolean }>();
  for (const a of tally.answers) {
    last.delete(a.id);
    last.set(a.id, { english: a.english, again: a.again });
  }
  const again = [...last.values()].filter((a) => a.again).map((a) => a.english);
  const had = new Set(before?.earned ?? []);
  return {
    answered,
    correct,
    again,
    seconds: Math.max(0, Math.round((now - tally.startedAt) / 1000)),
    xp: before && after ? Math.max(0, whole(after.xp) - whole(before.xp)) : 0,
    achievements: before && after ? achievements.filter((a) => after.earned.includes(a.id) && !had.has(a.id)) : [],
    dueLeft: after ? whole(after.dueCount) : 0,
  };
}

/** "1 分 05 秒", "42 秒". */
export function duration(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  if (s < 60) return `${s} 秒`;
  const m = Math.floor(s / 60);
  if (m < 60) return `${m} 分 ${String(s % 60).padStart(2, "0")} 秒`;
  return `${Math.floor(m / 60)} 小时 ${String(m % 60).padStart(2, "0")} 分`;
}

/** A tally read back from the temporary store; null when it does not have the right shape. */
export function parseTally(value: unknown): Tally | null {
  if (!value || typeof value !== "object") return null;
  const t = value as { startedAt?: unknown; answers?: unknown };
  if (typeof t.startedAt !== "number" || !Array.isArray(t.answers)) return null;
  const ok = t.answers.every(
    (a) => !!a && typeof a === "object" && typeof a.id === "number" && typeof a.english === "string",
  );
  return ok ? { startedAt: t.startedAt, answers: t.answers as Tally["answers"] } : null;
}
