// Runs the program in browser mode on a fresh data folder and drives Debian's Chromium
// against it.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("../../", import.meta.url));
const require = createRequire(join(root, "ui", "package.json"));
const { chromium } = require("playwright-core");

export const BINARY =
  process.env.LEXIWELL_BIN ?? join(root, "build", "lexiwell");
export const CHROMIUM = process.env.LEXIWELL_CHROMIUM ?? "/usr/bin/chromium";
export const SHOTS =
  process.env.LEXIWELL_SHOTS ?? join(root, "build", "e2e-screens");

/** Saves a screenshot of `page` as SHOTS/NAME.png once transitions have settled. */
export async function screenshot(
  page,
  name,
  { fullPage = false, settle = 200 } = {},
) {
  mkdirSync(SHOTS, { recursive: true });
  await page.waitForTimeout(settle);
  await page.screenshot({ path: join(SHOTS, `${name}.png`), fullPage });
}

export function tempDir(prefix) {
  return mkdtempSync(join(tmpdir(), `lexiwell-${prefix}-`));
}

/**
 * Starts `lexiwell serve` on `dataDir`. `now` fixes the program's clock (ISO-8601).
 * Returns the launch URL, the base address, an `invoke` that calls the bridge the way the page
 * does, and `stop`.
 */
export async function startServer({ dataDir, now, autoImport = false }) {
  const env = { ...process.env, TZ: process.env.TZ ?? "UTC" };
  if (!autoImport) env.LEXIWELL_AUTO_IMPORT = "0";
  if (now) env.LEXIWELL_NOW = now;
  const child = spawn(BINARY, ["--data-dir", dataDir, "serve"], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const launchUrl = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once("line", (line) => resolve(line.trim()));
    child.once("exit", (code) =>
      reject(new Error(`lexiwell serve exited with ${code}: ${stderr}`)),
    );
  });
  const url = new URL(launchUrl);
  const base = url.origin;
  const token = url.searchParams.get("token");
  const headers = {
    "X-Lexiwell-Token": token,
    "Content-Type": "application/json",
  };
  async function invoke(key, ...args) {
    const response = await fetch(`${base}/api/invoke`, {
      method: "POST",
      headers,
      body: JSON.stringify({ key, args }),
    });
    const body = await response.json();
    if (!body.ok) throw new Error(`${key}: ${body.error}`);
    return body.result;
  }
  async function kvPut(key, text) {
    const response = await fetch(`${base}/api/kv/${encodeURIComponent(key)}`, {
      method: "PUT",
      headers,
      body: text,
    });
    if (!response.ok) throw new Error(`kv ${key}: ${response.status}`);
  }
  async function kvGet(key) {
    const response = await fetch(`${base}/api/kv/${encodeURIComponent(key)}`, {
      headers,
    });
    // An absent key answers JSON null; a stored value comes as plain text.
    if (
      !response.ok ||
      response.headers.get("content-type")?.startsWith("application/json")
    )
      return null;
    return await response.text();
  }
  async function stop() {
    if (child.exitCode !== null) return;
    const exited = new Promise((resolve) => child.once("exit", resolve));
    child.kill("SIGTERM");
    await exited;
  }
  return { launchUrl, base, invoke, kvPut, kvGet, stop };
}

/**
 * A Chromium with a fresh profile. Service workers are blocked unless asked for, so that the
 * tests see every request the page makes.
 */
export async function startBrowser({
  serviceWorkers = "block",
  viewport = { width: 420, height: 760 },
} = {}) {
  const profile = tempDir("chromium");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport,
    locale: "zh-CN",
    serviceWorkers,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const problems = [];
  context.on("page", (page) => watch(page, problems));
  for (const page of context.pages()) watch(page, problems);
  return {
    context,
    /** Uncaught page errors and policy violations seen so far. */
    problems,
    async page() {
      return context.pages()[0] ?? (await context.newPage());
    },
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

function watch(page, problems) {
  trackRequests(page);
  page.on("pageerror", (error) =>
    problems.push(`page error: ${error.message}`),
  );
  page.on("console", (message) => {
    if (/Content Security Policy|Refused to/.test(message.text()))
      problems.push(message.text());
  });
}

/** Adds words with their Chinese meanings to the library, in order; returns their ids. */
export async function addWords(server, words) {
  const ids = [];
  for (const [english, chinese, extra = {}] of words) {
    const answer = await server.invoke("addWord", {
      english,
      chinese,
      level: "e2e",
      ...extra,
    });
    ids.push(answer.id);
  }
  return ids;
}

/**
 * The keys among `keys` that the core does not offer yet ("operation not available yet"),
 * probed on a throwaway data folder so that the probes leave nothing behind.
 */
export async function missingKeys(keys) {
  const dataDir = tempDir("probe");
  const server = await startServer({ dataDir });
  const missing = [];
  try {
    for (const key of keys) {
      try {
        await server.invoke(key);
      } catch (error) {
        if (/not available yet/.test(String(error.message))) missing.push(key);
      }
    }
  } finally {
    await server.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
  return missing;
}

/**
 * Retries `check`, an async function that throws while its condition does not hold, until it
 * passes or `timeout` ms have gone by; then throws its last error.
 */
export async function eventually(
  check,
  { timeout = 5000, interval = 50 } = {},
) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}

/** The key of a bridge call, or undefined for any other request. */
function invokedKey(request) {
  if (!request.url().endsWith("/api/invoke")) return undefined;
  try {
    return JSON.parse(request.postData() ?? "").key;
  } catch {
    return undefined;
  }
}

/**
 * The response to the next call of `key` that `page` makes, once its body has arrived. Ask
 * before the action that makes the call.
 */
export async function invoked(page, key, { timeout = 10_000 } = {}) {
  const response = await page.waitForResponse(
    (r) => invokedKey(r.request()) === key,
    { timeout },
  );
  await response.finished();
  return response;
}

// The requests to the program (/api/...) that each page has in flight, and how many it started.
const traffic = new WeakMap();

function trackRequests(page) {
  const state = { pending: new Set(), started: 0 };
  traffic.set(page, state);
  const ours = (request) => new URL(request.url()).pathname.startsWith("/api/");
  page.on("request", (r) => {
    // Loading a new document ends the requests of the old one, whether or not an event says so.
    if (r.isNavigationRequest() && r.frame() === page.mainFrame())
      state.pending.clear();
    if (!ours(r)) return;
    state.pending.add(r);
    state.started++;
  });
  // Answered once its response arrives: a body the page never reads (an absent key's null)
  // reports no end.
  page.on("response", (r) => state.pending.delete(r.request()));
  page.on("requestfailed", (r) => state.pending.delete(r));
}

/**
 * Waits until `page` has no request to the program in flight and has painted twice since the
 * last answer came without starting another: the screen shows what its answers gave it. For
 * checks that something is absent, where waiting for an element cannot help.
 */
export async function settled(page, { timeout = 10_000 } = {}) {
  const state = traffic.get(page);
  const deadline = Date.now() + timeout;
  for (;;) {
    if (Date.now() > deadline)
      throw new Error(
        `requests still in flight after ${timeout} ms: ${[...state.pending].map((r) => r.url()).join(", ")}`,
      );
    if (state.pending.size) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      continue;
    }
    const before = state.started;
    await page.evaluate(
      () =>
        new Promise((resolve) =>
          requestAnimationFrame(() => requestAnimationFrame(resolve)),
        ),
    );
    if (state.started === before && !state.pending.size) return;
  }
}
