import { describe, expect, it } from "vitest";
import { LatestOnly, type Outcome } from "./load";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

type Step = "older ok" | "older fails" | "newer ok" | "newer fails" | "stop";

describe("LatestOnly", () => {
  // Two requests are started, older first; the steps settle them (or stop) in the order given.
  it.each<[Step[], Outcome<string>[]]>([
    [["newer ok", "older ok"], [{ ok: true, data: "newer" }]],
    [["older ok", "newer ok"], [{ ok: true, data: "newer" }]],
    [["older fails", "newer fails"], [{ ok: false, error: "newer" }]],
    [["newer fails", "older ok"], [{ ok: false, error: "newer" }]],
    [["stop", "older ok", "newer ok"], []],
  ])("%j delivers %j", async (steps, delivered) => {
    const latest = new LatestOnly();
    const seen: Outcome<string>[] = [];
    const requests = { older: deferred<string>(), newer: deferred<string>() };
    latest.start(requests.older.promise, (o) => seen.push(o));
    latest.start(requests.newer.promise, (o) => seen.push(o));
    for (const s of steps) {
      if (s === "stop") latest.stop();
      else {
        const [which, how] = s.split(" ") as ["older" | "newer", string];
        if (how === "ok") requests[which].resolve(which);
        else requests[which].reject(which);
      }
      await settle();
    }
    expect(seen).toEqual(delivered);
  });

  it("delivers again for a request started after stop", async () => {
    const latest = new LatestOnly();
    const seen: Outcome<number>[] = [];
    latest.stop();
    latest.start(Promise.resolve(2), (o) => seen.push(o));
    await settle();
    expect(seen).toEqual([{ ok: true, data: 2 }]);
  });
});
