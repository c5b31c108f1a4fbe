// Pure helpers of the analysis screen: colours and shares of the bars, and the geometry of the
// small SVG charts.
import type { LevelCount } from "../../lib/types";

/** Colour of a day's bar by its percentage correct. */
export function trendColor(pct: number): string {
  if (pct >= 80) return "#10b981";
  if (pct >= 50) return "#f59e0b";
  return "#ef4444";
}

export function masteryPct(row: Pick<LevelCount, "total" | "mastered">): number {
  return row.total > 0 ? Math.round((100 * row.mastered) / row.total) : 0;
}

/** high above 60 %, middle above 30 %, low otherwise. */
export function masteryBand(pct: number): "high" | "middle" | "low" {
  return pct > 60 ? "high" : pct > 30 ? "middle" : "low";
}

export interface Frame {
  width: number;
  height: number;
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** x of point i of n spread over the frame's plot area (centres of n equal slots). */
export function slotX(frame: Frame, i: number, n: number): number {
  const inner = frame.width - frame.left - frame.right;
  return frame.left + (inner * (i + 0.5)) / Math.max(1, n);
}

/** y of a value between 0 and `max` (the top of the plot area). */
export function valueY(frame: Frame, value: number, max: number): number {
  const inner = frame.height - frame.top - frame.bottom;
  return frame.top + inner * (1 - Math.max(0, Math.min(value, max)) / Math.max(1, max));
}

/** An SVG path through the points, skipping missing values (a new segment after each gap). */
export function linePath(points: readonly ([number, number] | null)[]): string {
  let d = "";
  let pen = false;
  for (const p of points) {
    if (!p) {
      pen = false;
      continue;
    }
    d += `${pen ? "L" : "M"}${p[0].toFixed(1)},${p[1].toFixed(1)}`;
    pen = true;
  }
  return d;
}

/** A round step for a chart's top value: 1, 2 or 5 times a power of ten, at least `value`. */
export function niceMax(value: number): number {
  if (value <= 0) return 1;
  const power = 10 ** Math.floor(Math.log10(value));
  for (const m of [1, 2, 5, 10]) if (m * power >= value) return m * power;
  return 10 * power;
}

/** "03-05" from "2026-03-05". */
export function shortDate(date: string): string {
  return date.length >= 10 ? date.slice(5, 10) : date;
}
