import { describe, expect, it } from "vitest";
import {
  filterByStatus,
  importNotice,
  searchRows,
  knownSort,
  levelName,
  listName,
  parseLevels,
  toggleLevel,
} from "./lib";
import type { LibraryWord } from "../../lib/types";

describe("level names", () => {
  it.each([
    ["cet4", "CET-4 四级"],
    ["toefl", "托福"],
    ["gaokao_100sentences", "100句子·高考词汇"],
    ["textbook_pep_grade7", "textbook_pep_grade7"],
    ["constructor", "constructor"],
    [null, ""],
  ])("%s -> %s", (level, name) => expect(levelName(level)).toBe(name));

  it("names a catalogue file by its level, else by the catalogue", () => {
    expect(listName("toefl.json", "托福 TOEFL")).toBe("托福");
    expect(listName("other.json", "Other list")).toBe("Other list");
  });
});

describe("the saved selection", () => {
  it("splits, trims and drops empties", () => {
    expect(parseLevels(" cet4, ,gre ,")).toEqual(["cet4", "gre"]);
    expect(parseLevels(null)).toEqual([]);
  });
  it("toggles a level", () => {
    expect(toggleLevel(["cet4"], "gre")).toEqual(["cet4", "gre"]);
    expect(toggleLevel(["cet4", "gre"], "cet4")).toEqual(["gre"]);
  });
  it("falls back to the default sort for an unknown value", () => {
    expect(knownSort("mastery")).toBe("mastery");
    expect(knownSort("bogus")).toBe("default");
  });
});

describe("the status filter", () => {
  const rows = [
    { id: 1, english: "a", chinese: "", is_learned: 1, total_reviews: 0 },
    { id: 2, english: "b", chinese: "", is_learned: 0, total_reviews: 5 },
    { id: 3, english: "c", chinese: "", is_learned: null },
    { id: 4, english: "Stuck", chinese: "卡住", is_learned: 0, total_reviews: 6, is_blocked: 1, phase: "learning" },
    { id: 5, english: "rest", chinese: "", is_learned: 0, total_reviews: 9, is_blocked: 0, phase: "suspended" },
  ] as LibraryWord[];
  it.each([
    ["all", [1, 2, 3, 4, 5]],
    ["learned", [1]],
    ["new", [2, 3, 4, 5]],
    ["paused", [4, 5]],
  ] as const)("%s", (status, ids) => expect(filterByStatus(rows, status).map((w) => w.id)).toEqual(ids));

  it.each([
    ["", [1, 2, 3, 4, 5]],
    ["stu", [4]],
    ["卡", [4]],
    ["zzz", []],
  ])("searching the paused list for %j", (text, ids) => expect(searchRows(rows, text).map((w) => w.id)).toEqual(ids));
});

describe("list import notices", () => {
  it.each([
    [{ success: true, count: 12 }, "success", "已导入 12 个单词"],
    [{ success: true, count: 0 }, "info", "词库已存在，无需重复导入"],
    [{ success: false, count: 0 }, "error", "导入失败：词库文件 x.json 可能不存在或格式错误"],
    [null, "error", "导入失败，请检查词库文件是否存在"],
  ])("%j", (outcome, kind, text) => expect(importNotice(outcome, "x.json")).toEqual({ kind, text }));
});
