import { describe, expect, it } from "vitest";
import {
  decodeFileBytes,
  exportFile,
  fileImportNotice,
  levelTag,
  pasteKind,
  rateOr,
  toggleLevel,
  wholeOr,
} from "./lib";

describe("number fields", () => {
  it.each([
    ["0", 20],
    ["", 20],
    ["abc", 20],
    ["1500", 1500],
    ["35", 35],
    ["12.7", 12],
  ])("daily new words %j stores %d", (typed, stored) => {
    expect(wholeOr(typed, 20)).toBe(stored);
  });
  it.each([
    ["0", 1],
    ["", 1],
    ["x", 1],
    ["1.5", 1.5],
  ])("speech rate %j stores %d", (typed, stored) => {
    expect(rateOr(typed)).toBe(stored);
  });
});

describe("pasted text", () => {
  it.each([
    ["  [1,2]", "json"],
    ["{oops", "json"],
    ["apple\t苹果", "anki"],
    ['english,chinese\n"a, b",c', "csv"],
  ] as const)("%j goes to %s", (text, kind) => {
    expect(pasteKind(text)).toBe(kind);
  });
  it("an emptied level tag means custom", () => {
    expect(levelTag("  ")).toBe("custom");
    expect(levelTag(" gaokao ")).toBe("gaokao");
  });
});

describe("files", () => {
  it("names exports by the UTC date", () => {
    const late = new Date("2026-03-01T23:30:00-08:00"); // already 2 March in UTC
    expect(exportFile("anki", late)).toEqual({
      name: "vocab-anki-2026-03-02.tsv",
      type: "text/tab-separated-values;charset=utf-8",
    });
    expect(exportFile("csv", late).name).toBe("vocab-2026-03-02.csv");
  });

  it("reads UTF-8 with or without a byte-order mark, and GB 18030 when it is not UTF-8", () => {
    const utf8 = new TextEncoder().encode("apple,苹果");
    expect(decodeFileBytes(utf8)).toBe("apple,苹果");
    expect(decodeFileBytes(new Uint8Array([0xef, 0xbb, 0xbf, ...utf8]))).toBe("apple,苹果");
    // "苹果" in GB 18030 (GBK): C6 BB B9 FB.
    const gbk = new Uint8Array([0x61, 0x2c, 0xc6, 0xbb, 0xb9, 0xfb]);
    expect(decodeFileBytes(gbk)).toBe("a,苹果");
  });
});

describe("study scope chips", () => {
  it("toggles levels in the stored list", () => {
    expect(toggleLevel("", "cet4")).toBe("cet4");
    expect(toggleLevel("cet4, cet6", "cet4")).toBe("cet6");
    expect(toggleLevel("cet4", "gre")).toBe("cet4,gre");
  });
});

it("the import notice adds what was skipped", () => {
  expect(fileImportNotice("anki", { count: 3 })).toBe("ANKI 导入完成：新增 3 个单词");
  expect(fileImportNotice("csv", { count: 1, skipped: 2, unreadable: 1 })).toBe(
    "CSV 导入完成：新增 1 个单词（跳过：2 个已存在，1 行无法读取）",
  );
});
