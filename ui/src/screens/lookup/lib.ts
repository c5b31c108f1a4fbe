// Pure logic of the lookup screen.
import type { LookupResult } from "../../lib/types";

/** A link's caption: the name with its first letter capitalised, then "词典". */
export function linkCaption(name: string): string {
  return name.charAt(0).toUpperCase() + name.slice(1) + "词典";
}

/** The first 60 characters of the bookmark code and "...", or "加载中..." without one. */
export function codePreview(code: string | null): string {
  return code ? code.slice(0, 60) + "..." : "加载中...";
}

/** The word of the address parameter `word`, trimmed; empty without one. */
export function wordParam(search: string): string {
  return (new URLSearchParams(search).get("word") ?? "").trim();
}

export function isMiss(result: LookupResult): result is Extract<LookupResult, { error: string }> {
  return "error" in result && typeof result.error === "string";
}
