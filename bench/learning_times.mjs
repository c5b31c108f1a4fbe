// Times of the learning loop in browser mode (headless Chromium), each as a ratio to a warm
// reload of the same page measured in the same run:
//   - a fresh data folder (first-run import on) to a dashboard with counters, median of 5;
//   - one answer to the next card on the learn, classic review and MMS review screens.
// usage: node bench/learning_times.mjs   (after `cmake --build build`; LEXIWELL_BIN overrides)
import { rmSync } from "node:fs";
import { startBrowser, startServer, tempDir } from "../tests/e2e/harness.mjs";

const RUNS = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(0)} ms`;

const browser = await startBrowser();
const page = await browser.page();
const dirs = [];

/** Milliseconds until `ready` resolves after `act` starts. */
async function timed(act, ready) {
  const start = performance.now();
  await act();
  await ready();
  return performance.now() - start;
}

const counters = () => page.getByTestId("tile-due").waitFor({ timeout: 60000 });

let server = null;
try {
  // 1. Fresh folder to counters: the server starts, the first-run import runs, home turns into
  // the dashboard by itself. The warm reload is that page reloaded once the import is over.
  const fresh = [];
  const reloads = [];
  for (let i = 0; i < RUNS; i++) {
    await server?.stop();
    const dataDir = tempDir("bench-fresh");
    dirs.push(dataDir);
    const start = performance.now();
    server = await startServer({ dataDir, autoImport: true });
    await page.goto(server.launchUrl);
    await counters();
    fresh.push(performance.now() - start);
    for (let settled = 0; settled < 1; ) {
      const s = await server.invoke("importStatus");
      if (!s.running) settled++;
      else await new Promise((r) => setTimeout(r, 200));
    }
    reloads.push(await timed(() => page.reload(), counters));
  }
  const warmHome = median(reloads);
  console.log(
    `fresh folder to counters: median ${ms(median(fresh))} (${fresh.map(ms).join(", ")}); ` +
      `warm reload of "/": median ${ms(warmHome)}; ratio ${(median(fresh) / warmHome).toFixed(1)}`,
  );

  // 2. One answer to the next card, on the library of the last fresh folder.
  const screens = [
    ["/learn", "learn-counter", "2"],
    ["/review", "review-counter", "4"],
    ["/review-mms", "review-counter", "1"],
  ];
  await server.invoke("updateFullSettings", { daily_new_words: 200 });
  for (const [path, counter, key] of screens) {
    const card = () => page.getByTestId("flash-card").waitFor();
    await page.goto(server.base + path);
    await card();
    const warm = [];
    for (let i = 0; i < RUNS; i++) warm.push(await timed(() => page.reload(), card));
    const answers = [];
    for (let i = 0; i < RUNS; i++) {
      const before = await page.getByTestId(counter).innerText();
      await page.keyboard.press("Space");
      await page.waitForSelector('[data-flipped="true"]');
      answers.push(
        await timed(
          () => page.keyboard.press(key),
          () =>
            page.waitForFunction(
              ([id, text]) => {
                const el = document.querySelector(`[data-testid="${id}"]`);
                const card = document.querySelector('[data-testid="flash-card"]');
                return el && el.textContent !== text && card?.getAttribute("data-flipped") === "false";
              },
              [counter, before],
            ),
        ),
      );
    }
    console.log(
      `${path}: answer to next card median ${ms(median(answers))}; warm reload median ${ms(median(warm))}; ` +
        `ratio ${(median(answers) / median(warm)).toFixed(2)}`,
    );
  }
} finally {
  await browser.close();
  await server?.stop();
  for (const dir of dirs) rmSync(dir, { recursive: true, force: true });
}
