import { expect, it } from "vitest";
import { wordLevel } from "./lib";

it.each([
  ["", 1],
  ["cat", 2],
  ["river", 4],
  ["abcdefghijklmno", 10],
  ["internationalization", 10],
])("%s is L%i", (word, level) => expect(wordLevel(word)).toBe(level));
