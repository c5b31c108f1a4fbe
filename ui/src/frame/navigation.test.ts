import { describe, expect, it } from "vitest";
import { isActive, NAV_ITEMS, parseHidden, visibleItems } from "./navigation";
import { parseTheme } from "./theme-value";

describe("hidden navigation items", () => {
  it.each([
    [null, []],
    ["[", []],
    ['{"a":1}', []],
    ['["/words", 3, "/learn"]', ["/words", "/learn"]],
  ])("%j reads as %j", (text, hidden) => {
    expect(parseHidden(text)).toEqual(hidden);
  });

  it("keeps settings when every other item is hidden", () => {
    const all = NAV_ITEMS.map((i) => i.path);
    expect(visibleItems(all).map((i) => i.label)).toEqual(["设置"]);
    expect(visibleItems(parseHidden("[")).map((i) => i.label)).toEqual([
      "首页",
      "学习",
      "复习",
      "词库",
      "进度",
      "设置",
    ]);
  });
});

describe("active item", () => {
  const active = (path: string) => NAV_ITEMS.filter((i) => isActive(i.path, path)).map((i) => i.label);
  it.each([
    ["/", ["首页"]],
    ["/progress", ["进度"]],
    ["/settings/about", ["设置"]],
    ["/review", []],
    ["/review-mms", ["复习"]],
    ["/word-detail", []],
  ])("%s", (path, labels) => {
    expect(active(path)).toEqual(labels);
  });
});

describe("stored theme", () => {
  it.each([
    ["dark", "dark"],
    ["light", "light"],
    ["blue", null],
    [null, null],
  ])("%j", (text, theme) => {
    expect(parseTheme(text)).toBe(theme);
  });
});
