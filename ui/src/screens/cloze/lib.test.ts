import { describe, expect, it } from "vitest";
import { gradeAnswers, itemsOf, rateOf, spokenText, splitDisplay, totalBlanks } from "./lib";

describe("cloze", () => {
  it("splits a sentence at its blanks and reads blanks as pauses", () => {
    expect(splitDisplay("He _____ to _____ it.")).toEqual(["He ", " to ", " it."]);
    expect(spokenText("He _____ to _____ it.")).toBe("He ... to ... it.");
  });

  it.each([
    [
      ["  Able", "was"],
      ["able", "was"],
      [true, true],
    ],
    [
      ["able.", "WAS "],
      ["able", "was"],
      [false, true],
    ],
    // fewer answers than words: the missing ones are wrong; extra answers are not graded
    [["able"], ["able", "was"], [true, false]],
    [
      ["able", "was", "extra"],
      ["able", "was"],
      [true, true],
    ],
  ])("grades %j against %j", (answers, words, expected) => {
    expect(gradeAnswers(answers, words)).toEqual(expected);
  });

  it("scores out of all blanks of the bank", () => {
    const items = itemsOf([
      { bank: "x", display: "_____ _____", words: ["a", "b"] },
      { bank: "x", display: "_____", words: ["c"] },
      { bank: "x", words: "broken" },
    ]);
    expect(items).toHaveLength(2);
    expect(totalBlanks(items)).toBe(3);
    expect(rateOf(2, 3)).toBe(67);
    expect(rateOf(0, 0)).toBe(0);
    expect(itemsOf({ not: "a list" })).toEqual([]);
  });
});
