// Pure helpers of the report screen: labels of the pressure level and of the plan statuses,
// and which buttons a plan item offers.
import type { PlanItem, PlanStatus, PlanTone, PressureLevel } from "../../lib/types";

export const PRESSURE: Record<PressureLevel, { label: string; class: string }> = {
  low: { label: "轻松", class: "bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300" },
  medium: { label: "适中", class: "bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300" },
  high: { label: "偏高", class: "bg-red-100 text-red-800 dark:bg-red-500/20 dark:text-red-300" },
};

export function pressureOf(level: string | null | undefined) {
  return PRESSURE[(level ?? "low") as PressureLevel] ?? PRESSURE.low;
}

export const STATUS_LABEL: Partial<Record<PlanStatus, string>> = {
  completed: "已完成",
  skipped: "已跳过",
  postponed: "明天再做",
};

export const TONE_CLASS: Record<PlanTone, string> = {
  red: "bg-red-100 text-red-800 dark:bg-red-500/20 dark:text-red-300",
  blue: "bg-sky-100 text-sky-800 dark:bg-sky-500/20 dark:text-sky-300",
  amber: "bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300",
  emerald: "bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300",
  purple: "bg-purple-100 text-purple-800 dark:bg-purple-500/20 dark:text-purple-300",
};

export function toneClass(tone: string | null | undefined): string {
  return TONE_CLASS[(tone ?? "emerald") as PlanTone] ?? TONE_CLASS.emerald;
}

/** The marking buttons of an item, in order: label and the status it sends. */
export function markButtons(item: Pick<PlanItem, "status" | "manual_status">): [string, PlanStatus][] {
  const out: [string, PlanStatus][] = [];
  if (item.status !== "completed") out.push(["完成", "completed"]);
  if (item.status !== "skipped") out.push(["跳过", "skipped"]);
  if (item.status !== "postponed") out.push(["明天", "postponed"]);
  if (item.manual_status) out.push(["撤销", "active"]);
  return out;
}
