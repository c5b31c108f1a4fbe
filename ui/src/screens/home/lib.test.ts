import { describe, expect, it } from "vitest";
import { dueBadge, greeting, importPercent, libraryBadge, QUOTES, quoteIndex, splitQueue, taskPercent } from "./lib";

describe("quoteIndex", () => {
  it.each([
    [new Date(2026, 0, 1, 0, 0), 1],
    [new Date(2026, 0, 1, 23, 59), 1],
    [new Date(2026, 0, 15, 12, 0), 15],
    [new Date(2026, 0, 16, 8, 0), 0],
    [new Date(2026, 11, 31, 12, 0), 365 % 16],
    [new Date(2024, 11, 31, 12, 0), 366 % 16],
  ])("%s gives entry %i", (date, index) => {
    expect(quoteIndex(date)).toBe(index);
  });
  it("names the first two entries as written", () => {
    expect(QUOTES[1]).toBe("不积跬步，无以至千里。");
    expect(QUOTES).toHaveLength(16);
  });
});

describe("greeting", () => {
  it.each([
    [0, "", "夜深了"],
    [5, "", "夜深了"],
    [6, "", "早上好"],
    [8, "", "早上好"],
    [9, "", "上午好"],
    [11, "", "上午好"],
    [12, "", "中午好"],
    [13, "", "中午好"],
    [14, "◇", "下午好"],
    [17, "◇", "下午好"],
    [18, "◐", "晚上好"],
    [20, "◐", "晚上好"],
    [21, "", "晚上好"],
    [23, "", "晚上好"],
  ])("hour %i", (hour, glyph, text) => {
    expect(greeting(hour)).toEqual({ glyph, text });
  });
});

describe("taskPercent", () => {
  it.each([
    [0, 20, 0],
    [5, 20, 25],
    [30, 20, 100],
    [1, 3, 33],
    [2, 0, 100],
  ])("%i of %i is %i%%", (done, target, percent) => {
    expect(taskPercent(done, target)).toBe(percent);
  });
});

describe("importPercent", () => {
  it.each([
    [{ done: 0, total: 3 }, 5],
    [{ done: 1, total: 3 }, 33],
    [{ done: 3, total: 3 }, 100],
    [{ done: 0, total: 0 }, 0],
  ])("%o fills %i%%", (status, percent) => {
    expect(importPercent(status)).toBe(percent);
  });
});

describe("counts and badges that agree with what the screens open", () => {
  it("splits the due queue into due words and the new words it adds", () => {
    const queue = [{ phase: "review" }, { phase: "learning" }, { phase: "new" }, { phase: "new" }];
    expect(splitQueue(queue)).toEqual({ due: 2, fresh: 2 });
    expect(splitQueue([])).toEqual({ due: 0, fresh: 0 });
  });

  it.each([
    [{ phase: "new" }, "新词"],
    [{ phase: "review", interval_days: 3 }, "3d"],
    // a word answered wrongly today is due again with no whole day of interval: not new
    [{ phase: "learning", interval_days: 0 }, "学习中"],
  ])("due entry %j reads %s", (w, badge) => {
    expect(dueBadge(w)).toBe(badge);
  });

  it.each([
    [{ is_learned: 1, total_reviews: 9 }, "已学"],
    [{ is_learned: 0, total_reviews: 1 }, "学习中"],
    [{ is_learned: 0, total_reviews: 0 }, "新词"],
    [{}, "新词"],
  ])("library word %j reads %s", (w, badge) => {
    expect(libraryBadge(w)).toBe(badge);
  });
});
