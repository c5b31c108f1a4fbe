import { describe, expect, it } from "vitest";
import { answersOf, barTone, itemBadge, levelText } from "./lib";

describe("vocabulary test texts", () => {
  it.each([
    [20000, "接近母语水平！"],
    [15000, "接近母语水平！"],
    [14999, "高级学习者，阅读大部分英文材料无障碍"],
    [6000, "中级偏上，可阅读新闻和学术文章"],
    [4000, "中级水平，日常会话基本无障碍"],
    [2000, "初级偏上，可进行简单对话"],
    [800, "初级水平，掌握基础词汇"],
    [799, "刚起步，继续加油！"],
    [0, "刚起步，继续加油！"],
  ])("%i reads %s", (estimate, text) => {
    expect(levelText(estimate)).toBe(text);
  });

  it("labels items by kind and band", () => {
    expect(itemBadge({ word: "gronk", is_real: false, band: "pseudo" })).toBe("假词 · 测试词");
    expect(itemBadge({ word: "apple", is_real: true, band: "cet4" })).toBe("真词 · cet4 频段");
  });

  it("colours bars by rate, 0.7 itself amber", () => {
    expect([barTone(0.71), barTone(0.7), barTone(0.41), barTone(0.4)]).toEqual([
      "bg-emerald-500",
      "bg-amber-500",
      "bg-amber-500",
      "bg-red-500",
    ]);
  });

  it("sends unanswered items as not known", () => {
    const items = [
      { word: "a", is_real: true, band: "cet4" },
      { word: "b", is_real: false, band: "pseudo" },
    ];
    expect(answersOf(items, [true])).toEqual([
      { word: "a", is_real: true, band: "cet4", known: true },
      { word: "b", is_real: false, band: "pseudo", known: false },
    ]);
  });
});
