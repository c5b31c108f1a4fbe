import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// A stand-in worker: the test decides when its timeouts fire.
class FakeWorker {
  static last: FakeWorker | null = null;
  sent: [number, number][] = [];
  onmessage: ((e: { data: number }) => void) | null = null;
  onerror: (() => void) | null = null;
  constructor() {
    FakeWorker.last = this;
  }
  postMessage(m: [number, number]) {
    this.sent.push(m);
  }
  fire(id: number) {
    this.onmessage?.({ data: id });
  }
}

describe("steady timeouts", () => {
  beforeEach(() => {
    vi.resetModules();
    vi.useFakeTimers();
    vi.stubGlobal("Worker", FakeWorker);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it.each([
    ["the worker fires first (hidden page)", "worker"],
    ["the page's timer fires first", "page"],
  ])("runs once when %s, and the other side is dropped", async (_name, first) => {
    const { setSteadyTimeout } = await import("./steady-timer");
    const run = vi.fn();
    const id = setSteadyTimeout(run, 500);
    const worker = FakeWorker.last!;
    expect(worker.sent).toEqual([[id, 500]]);
    if (first === "worker") worker.fire(id);
    else vi.advanceTimersByTime(500);
    expect(run).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1000);
    worker.fire(id);
    expect(run).toHaveBeenCalledTimes(1);
    expect(worker.sent.at(-1)).toEqual([id, -1]);
  });

  it("a cleared timeout runs on neither side; a failing worker leaves the page's timer", async () => {
    const { clearSteadyTimeout, setSteadyTimeout } = await import("./steady-timer");
    const run = vi.fn();
    const id = setSteadyTimeout(run, 500);
    const worker = FakeWorker.last!;
    clearSteadyTimeout(id);
    worker.fire(id);
    vi.advanceTimersByTime(1000);
    expect(run).not.toHaveBeenCalled();
    worker.onerror?.();
    setSteadyTimeout(run, 200);
    vi.advanceTimersByTime(200);
    expect(run).toHaveBeenCalledTimes(1);
  });
});

describe("steady timeouts without workers", () => {
  it("fall back to the page's timers", async () => {
    vi.resetModules();
    vi.useFakeTimers();
    const { setSteadyTimeout } = await import("./steady-timer");
    const run = vi.fn();
    setSteadyTimeout(run, 300);
    vi.advanceTimersByTime(300);
    expect(run).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
  });
});
