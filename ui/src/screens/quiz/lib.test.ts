import { describe, expect, it } from "vitest";
import type { QuizQuestion } from "../../lib/types";
import { gradeChoice, gradeTyped, optionForKey, percentOf, progressOf } from "./lib";

const apple: QuizQuestion = {
  id: 1,
  correct_id: 1,
  correct: "apple",
  english: "apple",
  chinese: "苹果",
  phonetic: "",
  options: [
    { id: 2, text: "梨", phonetic: "" },
    { id: 1, text: "苹果", phonetic: "" },
  ],
  type: "choice",
};

describe("quiz grading", () => {
  it.each([
    ["  Apple ", true],
    ["APPLE", true],
    ["apple.", false],
    ["app le", false],
    ["", false],
  ])("typed %j is right: %s", (input, right) => {
    expect(gradeTyped(apple, input).right).toBe(right);
  });

  it("logs the trimmed field for a typed answer", () => {
    expect(gradeTyped(apple, "  aple ").text).toBe("aple");
  });

  it("grades choices by id and logs the chosen text", () => {
    expect(gradeChoice(apple, 1)).toMatchObject({ right: true, text: "苹果" });
    expect(gradeChoice(apple, 2)).toMatchObject({ right: false, text: "梨" });
    expect(gradeChoice(apple, 9)).toMatchObject({ right: false, text: "未选择" });
  });

  it("maps digit keys to options in the order shown", () => {
    expect(optionForKey(apple, "2")).toBe(1);
    expect(optionForKey(apple, "3")).toBeUndefined();
    expect(optionForKey(apple, "a")).toBeUndefined();
  });

  it("computes the figures of the result and the progress bar", () => {
    expect(percentOf(0, 0)).toBe(0);
    expect(percentOf(2, 3)).toBe(67);
    expect(progressOf(0, 3)).toBe(33);
    expect(progressOf(2, 3)).toBe(100);
  });
});
