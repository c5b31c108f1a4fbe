// The learn screen's passes: the day's cards, then the cards the learner was unsure of.
import { parseTally, type Snapshot, type Tally } from "../../lib/session-summary";
import type { NewWordAllowance } from "../../lib/types";

export type LearnCategory = "mastered" | "familiar" | "uncertain" | "forget";

export const LEARN_ANSWERS: readonly { label: string; category: LearnCategory; tone: string }[] = [
  { label: "已掌握", category: "mastered", tone: "bg-emerald-600 hover:bg-emerald-700 text-white" },
  { label: "记得", category: "familiar", tone: "bg-green-500 hover:bg-green-600 text-white" },
  { label: "犹豫", category: "uncertain", tone: "bg-yellow-400 hover:bg-yellow-500 text-slate-900" },
  { label: "忘了", category: "forget", tone: "bg-red-500 hover:bg-red-600 text-white" },
];

export type PassView<T> =
  { kind: "card"; card: T; repractice: boolean; index: number; total: number } | { kind: "done" };

/** What the position shows: a card of the first pass, a card of the re-practice pass, or the end. */
export function passView<T>(cards: readonly T[], repractice: readonly T[], pos: number): PassView<T> {
  if (pos < cards.length) return { kind: "card", card: cards[pos], repractice: false, index: pos, total: cards.length };
  const at = pos - cards.length;
  if (at < repractice.length)
    return { kind: "card", card: repractice[at], repractice: true, index: at, total: repractice.length };
  return { kind: "done" };
}

/**
 * The re-practice list and position after the current card was answered. Unsure answers keep
 * the word for another round, sure ones drop it; when a word leaves the list during the
 * re-practice pass, the next one slides into the current position.
 */
export function afterAnswer<T extends { id: number }>(
  cards: readonly T[],
  repractice: readonly T[],
  pos: number,
  category: LearnCategory,
): { repractice: T[]; pos: number } {
  const view = passView(cards, repractice, pos);
  if (view.kind !== "card") return { repractice: [...repractice], pos };
  const id = view.card.id;
  const listed = repractice.some((w) => w.id === id);
  const unsure = category === "uncertain" || category === "forget";
  const next = unsure ? (listed ? [...repractice] : [...repractice, view.card]) : repractice.filter((w) => w.id !== id);
  const left = view.repractice && next.length < repractice.length;
  return { repractice: next, pos: left ? pos : pos + 1 };
}

export const LEARN_BACK_KEY = "learn_back";

/** The visit's cards as they stood when the learner opened a word's details. */
export interface LearnSession<T> {
  cards: T[];
  repractice: T[];
}

function cardList<T>(value: unknown): T[] | null {
  return Array.isArray(value) && value.every((c) => !!c && typeof c === "object" && typeof c.id === "number")
    ? (value as T[])
    : null;
}

/**
 * The stored way back from a word's details: the card position, whether it was turned and,
 * when it was stored with them, the visit's card and re-practice lists.
 */
export function parseLearnBack<T = unknown>(
  text: string | null,
): { index: number | null; flipped: boolean; session: LearnSession<T> | null } | null {
  if (!text) return null;
  try {
    const value = JSON.parse(text) as { index?: unknown; flipped?: unknown; session?: unknown } | null;
    if (!value || typeof value !== "object") return null;
    const index =
      typeof value.index === "number" && value.index >= 0 && Number.isInteger(value.index) ? value.index : null;
    const stored = value.session as { cards?: unknown; repractice?: unknown } | null | undefined;
    const cards = stored && typeof stored === "object" ? cardList<T>(stored.cards) : null;
    const repractice = stored && typeof stored === "object" ? cardList<T>(stored.repractice) : null;
    return { index, flipped: value.flipped === true, session: cards && repractice ? { cards, repractice } : null };
  } catch {
    return null;
  }
}

/** The visit's answers kept with the way back, when they were stored with it. */
export function learnBackTally(text: string | null): { tally: Tally; before: Snapshot | null } | null {
  if (!text) return null;
  try {
    const value = JSON.parse(text) as { tally?: unknown; before?: unknown } | null;
    const tally = value && typeof value === "object" ? parseTally(value.tally) : null;
    if (!tally || !value) return null;
    return { tally, before: value.before && typeof value.before === "object" ? (value.before as Snapshot) : null };
  } catch {
    return null;
  }
}

/**
 * Why the day's list is empty: the day's allowance is used up while the library still has new
 * words ("day"), or there is no new word left at all ("library"; also when the allowance could
 * not be read).
 */
export function emptyReason(allowance: NewWordAllowance | null): "day" | "library" {
  return allowance && allowance.allowance <= 0 && allowance.remaining > 0 ? "day" : "library";
}

/**
 * What more the learner can start after a group: the rest of the day's allowance ("continue"),
 * one more group past it for today ("more"), or nothing when no new word is left.
 */
export function furtherGroup(allowance: NewWordAllowance | null): { label: string; grant: boolean } | null {
  if (!allowance || allowance.remaining <= 0) return null;
  return allowance.allowance > 0 ? { label: "继续学习", grant: false } : { label: "再学一组", grant: true };
}

/** The day's counts under the daily-limit view. */
export function dayCounts(allowance: NewWordAllowance | null, day: Snapshot | null): string[] {
  const lines: string[] = [];
  if (allowance) lines.push(`今日新词 ${allowance.started_today} / ${allowance.daily + allowance.extra}`);
  if (day) lines.push(`今日复习 ${day.todayReviewed} · 答对 ${day.todayCorrect}`, `待复习 ${day.dueCount}`);
  return lines;
}
