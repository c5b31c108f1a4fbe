import { describe, expect, it } from "vitest";
import { linePath, masteryBand, masteryPct, niceMax, trendColor } from "./lib";

describe("analysis helpers", () => {
  it.each([
    [100, "#10b981"],
    [80, "#10b981"],
    [79, "#f59e0b"],
    [50, "#f59e0b"],
    [49, "#ef4444"],
  ])("%i %% correct is drawn %s", (pct, color) => {
    expect(trendColor(pct)).toBe(color);
  });

  it.each([
    [0, 0, 0, "low"],
    [3, 10, 30, "low"],
    [31, 100, 31, "middle"],
    [61, 100, 61, "high"],
    [2, 3, 67, "high"],
  ] as const)("%i of %i mastered is %i %% (%s)", (mastered, total, pct, band) => {
    expect(masteryPct({ mastered, total })).toBe(pct);
    expect(masteryBand(pct)).toBe(band);
  });

  it("starts a new segment after a missing point", () => {
    expect(linePath([[0, 1], [2, 3], null, [4, 5], [6, 7]])).toBe("M0.0,1.0L2.0,3.0M4.0,5.0L6.0,7.0");
  });

  it.each([
    [0, 1],
    [7, 10],
    [120, 200],
    [100, 100],
    [101, 200],
    [450, 500],
  ])("the top of a chart holding %i is %i", (value, top) => {
    expect(niceMax(value)).toBe(top);
  });
});
