import { describe, expect, it } from "vitest";
import { answeredCount, optionState, score, verdict } from "./lib";

const q = (answer: string) => ({ question: "?", options: ["a", "b", "c", "d"], answer });

describe("reading comprehension", () => {
  it("scores selections equal to the answer, also for repeated option texts", () => {
    const questions = [q("a"), q("b"), q("c")];
    expect(score(questions, ["a", "c", undefined])).toBe(1);
    expect(score(questions, ["a", "b", "c"])).toBe(3);
    expect(answeredCount(["a", undefined, "c"], 3)).toBe(2);
  });

  it.each([
    [3, 3, "全对！"],
    [2, 3, "不错！"],
    [2, 4, "不错！"],
    [1, 3, "再读一遍文章试试"],
    [0, 0, "不错！"],
  ])("%i of %i gives %s", (right, total, text) => expect(verdict(right, total)).toBe(text));

  it("marks the right option and a wrong choice only after submission", () => {
    expect(optionState(q("a"), "a", "b", false)).toBe("plain");
    expect(optionState(q("a"), "a", "b", true)).toBe("right");
    expect(optionState(q("a"), "b", "b", true)).toBe("wrong");
    expect(optionState(q("a"), "c", "b", true)).toBe("plain");
  });
});
