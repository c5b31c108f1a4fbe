import { describe, expect, it } from "vitest";
import { markButtons, pressureOf } from "./lib";

describe("markButtons", () => {
  it.each([
    [{ status: "active", manual_status: "" }, ["完成", "跳过", "明天"]],
    [{ status: "completed", manual_status: "" }, ["跳过", "明天"]],
    [{ status: "completed", manual_status: "completed" }, ["跳过", "明天", "撤销"]],
    [{ status: "skipped", manual_status: "skipped" }, ["完成", "明天", "撤销"]],
    [{ status: "postponed", manual_status: "postponed" }, ["完成", "跳过", "撤销"]],
  ] as const)("%o offers %o", (item, labels) => {
    expect(markButtons(item).map(([label]) => label)).toEqual(labels);
  });
  it("sends the status of each button; undo sends active", () => {
    expect(markButtons({ status: "skipped", manual_status: "skipped" })).toEqual([
      ["完成", "completed"],
      ["明天", "postponed"],
      ["撤销", "active"],
    ]);
  });
});

describe("pressureOf", () => {
  it.each([
    ["low", "轻松"],
    ["medium", "适中"],
    ["high", "偏高"],
    ["odd", "轻松"],
  ])("%s reads %s", (level, label) => {
    expect(pressureOf(level).label).toBe(label);
  });
});
