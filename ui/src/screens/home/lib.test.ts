import { describe, expect, it } from "vitest";
import { greeting, importPercent, QUOTES, quoteIndex, taskPercent } from "./lib";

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
