// Timeouts that keep their time while the page is hidden. Browsers stretch the page's own
// timers in a hidden window or background tab (to a second, after a while to a minute); timers
// inside a dedicated worker are not stretched. Each timeout is set in both places and runs once,
// on whichever fires first, so a visible page (or a page whose clock is faked) behaves as
// before and a hidden one still keeps time. Without workers the page's timer alone is used.

const WORKER_SOURCE = `const t = new Map();
onmessage = (e) => {
  const [id, ms] = e.data;
  if (ms < 0) { clearTimeout(t.get(id)); t.delete(id); return; }
  t.set(id, setTimeout(() => { t.delete(id); postMessage(id); }, ms));
};`;

interface Pending {
  run: () => void;
  page: ReturnType<typeof setTimeout>;
}

const pending = new Map<number, Pending>();
let nextId = 1;
let worker: Worker | null | undefined;

function ticker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  try {
    if (typeof Worker === "undefined" || typeof Blob === "undefined" || typeof URL === "undefined") return null;
    const url = URL.createObjectURL(new Blob([WORKER_SOURCE], { type: "text/javascript" }));
    const w = new Worker(url);
    URL.revokeObjectURL(url);
    w.onmessage = (e: MessageEvent<number>) => fire(e.data);
    // A worker refused by the page's policy or the platform: the page's timers carry on alone.
    w.onerror = () => {
      if (worker === w) worker = null;
    };
    worker = w;
  } catch {
    worker = null;
  }
  return worker;
}

function fire(id: number): void {
  const p = pending.get(id);
  if (!p) return;
  clearSteadyTimeout(id);
  p.run();
}

/** Runs `run` once after `ms`, on time also while the page is hidden; returns a handle. */
export function setSteadyTimeout(run: () => void, ms: number): number {
  const id = nextId++;
  const wait = Math.max(0, ms);
  pending.set(id, { run, page: setTimeout(() => fire(id), wait) });
  ticker()?.postMessage([id, wait]);
  return id;
}

/** Cancels a timeout of `setSteadyTimeout`; unknown or finished handles are ignored. */
export function clearSteadyTimeout(id: number): void {
  const p = pending.get(id);
  if (!p) return;
  pending.delete(id);
  clearTimeout(p.page);
  worker?.postMessage([id, -1]);
}
