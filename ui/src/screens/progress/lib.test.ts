import { describe, expect, it } from "vitest";
import { barHeight, calendarCells, calendarFigures, levelLabel, reportLines, weekAccuracy } from "./lib";

const day = (date: string, reviewed: number) => ({ date, reviewed, correct: reviewed, pct: 100 });

describe("calendar", () => {
  const now = new Date(2026, 2, 10, 9, 0); // Tuesday 10 March, local
  it("covers the 90 local days ending today, oldest first", () => {
    const cells = calendarCells([], now);
    expect(cells).toHaveLength(90);
    expect(cells[89]).toMatchObject({ date: "2026-03-10", today: true });
    expect(cells[0].date).toBe("2025-12-11");
    expect(cells.filter((c) => c.today)).toHaveLength(1);
  });

  it("labels the first of a month, Mondays and every seventh day", () => {
    const cells = calendarCells([], now);
    const labelled = (date: string) => cells.find((c) => c.date === date)?.labelled;
    expect(labelled("2026-03-01")).toBe(true); // first of the month
    expect(labelled("2026-03-09")).toBe(true); // Monday
    expect(labelled("2025-12-11")).toBe(true); // i = 0
    expect(labelled("2026-03-10")).toBe(false);
  });

  it("counts 12 studied days and a streak of 3 ending today", () => {
    const answer = [
      ...["2026-01-02", "2026-01-05", "2026-01-09", "2026-02-01", "2026-02-10", "2026-02-14", "2026-02-20"].map((d) =>
        day(d, 4),
      ),
      day("2026-03-03", 2),
      day("2026-03-06", 1),
      day("2026-03-07", 0),
      day("2026-03-08", 5),
      day("2026-03-09", 6),
      day("2026-03-10", 7),
    ];
    const cells = calendarCells(answer, now);
    expect(calendarFigures(answer, cells)).toEqual({ studied: 12, streak: 3 });
  });

  it("has no streak when today has no reviews, even after reviews yesterday", () => {
    const answer = [day("2026-03-09", 6), day("2026-03-10", 0)];
    expect(calendarFigures(answer, calendarCells(answer, now)).streak).toBe(0);
  });

  it.each([
    [1, 200, 3],
    [200, 200, 44],
    [100, 200, 22],
    [5, 0, 44],
  ])("a day of %i reviews against a busiest day of %i stands %i high", (c, m, h) => {
    expect(barHeight(c, m)).toBe(h);
  });
});

describe("reportLines", () => {
  it("makes headings, bullets and paragraphs and drops empty lines", () => {
    const text =
      "## 早上好！📅 2026年3月1日\n\n\n\n| 复习单词 | **3** 个 |\n\n- 🔴 **2** 个词待复习\n**💡 小贴士**：先学\n* 星号项";
    expect(reportLines(text)).toEqual([
      { kind: "heading", text: "早上好！📅 2026年3月1日" },
      { kind: "text", text: "| 复习单词 | **3** 个 |" },
      { kind: "bullet", text: "🔴 **2** 个词待复习" },
      { kind: "heading", text: "💡 小贴士：先学" },
      { kind: "bullet", text: "星号项" },
    ]);
  });
});

describe("labels and figures", () => {
  it.each([
    ["cet4", "", "CET-4 四级"],
    ["my_list", "", "my_list"],
    ["", "其他", "其他"],
    [null, "其他", "其他"],
  ] as const)("%s reads %s", (key, empty, label) => {
    expect(levelLabel(key, empty)).toBe(label);
  });
  it.each([
    [0, 0, 0],
    [0, 10, 0],
    [7, 8, 88],
  ])("%i of %i correct is %i %", (c, r, pct) => {
    expect(weekAccuracy(c, r)).toBe(pct);
  });
});
