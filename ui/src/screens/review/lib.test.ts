import { describe, expect, it } from "vitest";
import { badgePhase, intervalLine, nextTimeLine } from "./lib";

describe("nextTimeLine", () => {
  it.each([
    [{ phase: "learning", interval_minutes: 1440 }, "将在 24 小时 后再次出现"],
    [{ phase: "learning", interval_minutes: 10 }, "将在 10 分钟 后再次出现"],
    [{ phase: "learning", interval_minutes: 60 }, "将在 1 小时 后再次出现"],
    [{ phase: "learning", interval_minutes: 90 }, "将在 1.5 小时 后再次出现"],
    [{ phase: "learning", interval_minutes: 0, interval_days: 2 }, ""],
    [{ phase: "review", interval_days: 3 }, "下次复习：3 天后"],
    [{ phase: "review", interval_days: 0 }, ""],
    [{ phase: "mastered", interval_days: 30 }, ""],
  ])("%j", (result, line) => {
    expect(nextTimeLine(result)).toBe(line);
  });
});

describe("intervalLine", () => {
  it.each([
    [{ id: 1, english: "a", chinese: "", interval_days: 3, ease_factor: 2.36 }, "间隔 3天 · EF 2.4"],
    [{ id: 1, english: "a", chinese: "", interval_days: 0, ease_factor: 2.5 }, "间隔 0天 · EF 2.5"],
    // A new entry from the due queue has neither.
    [{ id: 1, english: "a", chinese: "" }, "间隔 天 · EF 0.0"],
  ])("%j", (entry, line) => {
    expect(intervalLine(entry)).toBe(line);
  });
});

describe("badgePhase", () => {
  it.each([
    [null, { phase: "review" }, "review"],
    [{ phase: "learning" }, { phase: "review" }, "learning"],
    [null, {}, "new"],
    [null, { phase: "weird" }, "new"],
    [{ phase: "suspended" }, null, "suspended"],
  ])("result %j entry %j", (result, entry, phase) => {
    expect(badgePhase(result, entry ? { id: 1, english: "a", chinese: "", ...entry } : null)).toBe(phase);
  });
});
