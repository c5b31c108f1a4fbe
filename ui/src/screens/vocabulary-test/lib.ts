// Texts and figures of the vocabulary size test screen.
import type { TestAnswer, TestWord, VocabEstimate } from "../../lib/types";

const LEVELS: readonly [number, string][] = [
  [15000, "接近母语水平！"],
  [10000, "高级学习者，阅读大部分英文材料无障碍"],
  [6000, "中级偏上，可阅读新闻和学术文章"],
  [4000, "中级水平，日常会话基本无障碍"],
  [2000, "初级偏上，可进行简单对话"],
  [800, "初级水平，掌握基础词汇"],
];

export function levelText(estimate: number): string {
  for (const [floor, text] of LEVELS) if (estimate >= floor) return text;
  return "刚起步，继续加油！";
}

export const CONFIDENCE: Record<VocabEstimate["confidence_level"], { label: string; tone: string }> = {
  high: { label: "高置信度", tone: "bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300" },
  medium: { label: "中等置信度", tone: "bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300" },
  low: { label: "低置信度", tone: "bg-red-100 text-red-700 dark:bg-red-500/20 dark:text-red-300" },
};

/** The badge of an item: its kind, then its band. */
export function itemBadge(item: TestWord): string {
  return `${item.is_real ? "真词" : "假词"} · ${item.band === "pseudo" ? "测试词" : `${item.band} 频段`}`;
}

export function barTone(rate: number): string {
  return rate > 0.7 ? "bg-emerald-500" : rate > 0.4 ? "bg-amber-500" : "bg-red-500";
}

/** Every item as an answer; an item without a recorded answer counts as not known. */
export function answersOf(items: TestWord[], known: (boolean | undefined)[]): TestAnswer[] {
  return items.map((item, i) => ({ ...item, known: known[i] === true }));
}

export function answeredPercent(answered: number, total: number): number {
  return total > 0 ? Math.min(100, (answered / total) * 100) : 0;
}
