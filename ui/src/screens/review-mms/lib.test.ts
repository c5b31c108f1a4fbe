import { describe, expect, it } from "vitest";
import { parseMmsBack } from "./lib";

const visit = {
  entries: [
    { id: 4, english: "law" },
    { id: 9, english: "national" },
  ],
  queue: null,
  pos: 1,
  flipped: true,
  tally: { startedAt: 5, answers: [{ id: 4, english: "law", right: false, again: true }] },
  before: { todayCorrect: 1, todayReviewed: 2, xp: 0, earned: [], dueCount: 3 },
};

describe("the MMS visit kept across the details", () => {
  it("comes back whole: list, position, turned card, answers so far", () => {
    expect(parseMmsBack(JSON.stringify(visit))).toEqual(visit);
  });

  it.each<[string, unknown]>([
    ["nothing stored", null],
    ["not JSON", "{"],
    ["an empty list", { ...visit, entries: [] }],
    ["a position past the end", { ...visit, pos: 3 }],
    ["a negative position", { ...visit, pos: -1 }],
    ["entries without ids", { ...visit, entries: [{ english: "law" }] }],
    ["no tally", { ...visit, tally: undefined }],
  ])("refuses %s", (_, stored) => {
    expect(
      parseMmsBack(stored === null ? null : typeof stored === "string" ? stored : JSON.stringify(stored)),
    ).toBeNull();
  });
});
