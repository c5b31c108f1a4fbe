import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke } from "./core";

describe("invoke", () => {
  afterEach(() => vi.unstubAllGlobals());

  const answer = (body: string, status = 200) =>
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response(body, { status })),
    );

  it("posts the key and arguments and returns the result", async () => {
    const fetch = vi.fn(
      async (_url: string, _init?: RequestInit) => new Response('{"ok":true,"result":{"success":true}}'),
    );
    vi.stubGlobal("fetch", fetch);
    expect(await invoke("review", 7, 4)).toEqual({ success: true });
    expect(fetch.mock.calls[0][0]).toBe("/api/invoke");
    expect(JSON.parse(String(fetch.mock.calls[0][1]?.body))).toEqual({ key: "review", args: [7, 4] });
  });

  it.each([
    ['{"ok":false,"error":"word not found"}', 200, "word not found"],
    ["<html>forbidden</html>", 403, "请求失败 (403)"],
    ['{"ok":false}', 200, "请求失败 (200)"],
  ])("%s rejects with %j", async (body, status, message) => {
    answer(body, status);
    await expect(invoke("stats")).rejects.toThrow(message);
  });
});
