import { describe, expect, it } from "vitest";
import { badgePhase, intervalLine, localDay, nextTimeLine, queueSplit } from "./lib";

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
    // FSRS after "forget": no minutes, no days, due again today
    [
      { phase: "learning", interval_minutes: 0, interval_days: 0, next_review_date: "2026-03-01" },
      "下次复习：今天之内",
    ],
    [{ phase: "learning", interval_days: 0, next_review_date: "2026-03-01 09:40" }, "下次复习：今天 09:40"],
    [{ phase: "learning", interval_days: 0, next_review_date: "2026-03-02" }, "下次复习：2026-03-02"],
    [{ phase: "mastered", interval_days: 0, next_review_date: "2126-03-01" }, ""],
  ])("%j", (result, line) => {
    expect(nextTimeLine(result, "2026-03-01")).toBe(line);
  });

  it("reads the local date", () => {
    expect(localDay(new Date(2026, 0, 5, 23, 59))).toBe("2026-01-05");
  });
});

describe("intervalLine", () => {
  it.each([
    [{ id: 1, english: "a", chinese: "", interval_days: 3, ease_factor: 2.36 }, "间隔 3天 · EF 2.4"],
    [{ id: 1, english: "a", chinese: "", interval_days: 0, ease_factor: 2.5 }, "间隔 0天 · EF 2.5"],
    // A new entry from the due queue has neither.
    [{ id: 1, english: "a", chinese: "" }, "间隔 天 · EF 0.0"],
    // FSRS keeps its retrievability percentage in the ease column
    [
      { id: 1, english: "a", chinese: "", algorithm: "fsrs", interval_days: 4, ease_factor: 87 },
      "间隔 4天 · 记忆保持率 87%",
    ],
    [{ id: 1, english: "a", chinese: "", algorithm: "fsrs", phase: "new" }, "间隔 天 · EF 0.0"],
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

describe("queueSplit", () => {
  it("counts due words and the new words the queue added", () => {
    expect(queueSplit([{ phase: "review" }, { phase: "learning" }, { phase: "new" }]).text).toBe("待复习 2 · 新词 1");
    expect(queueSplit([])).toEqual({ due: 0, fresh: 0, text: "待复习 0 · 新词 0" });
  });
});
