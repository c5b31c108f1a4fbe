// The learning loop as a learner meets it, against the real core: the day's new-word limit and
// one more group past it, counts on home that match what the review screens open, the summary
// at the end of each card screen, the MMS session kept across a look at a word's details, a
// word the scheduler paused taken back with "恢复学习", and a first-run import killed half way.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { rmSync } from "node:fs";
import { createInterface } from "node:readline";
import { after, before, describe, it } from "node:test";
import {
  addWords,
  BINARY,
  startBrowser,
  startServer,
  tempDir,
} from "./harness.mjs";

const DAY = "2026-03-02T02:00:00Z";
const WORDS = [
  ["abandon", "v. 放弃"],
  ["benefit", "n. 好处"],
  ["candid", "adj. 坦率的"],
  ["diverse", "adj. 多样的"],
  ["eager", "adj. 渴望的"],
  ["fragile", "adj. 易碎的"],
  ["genuine", "adj. 真正的"],
];

describe("learning loop", () => {
  let dataDir, server, browser, page, ids;

  const open = (path) => page.goto(server.base + path);
  const byId = (id) => page.getByTestId(id);
  const counterIs = (id, text) =>
    byId(id).filter({ hasText: text }).waitFor({ timeout: 5000 });
  const flipped = async () =>
    (await byId("flash-card").getAttribute("data-flipped")) === "true";
  /** Turns the card with the keyboard and answers with a digit key. */
  const answer = async (digit) => {
    await page.waitForSelector('[data-flipped="false"]');
    await page.keyboard.press("Space");
    await page.waitForSelector('[data-flipped="true"]');
    await page.keyboard.press(String(digit));
  };

  before(async () => {
    dataDir = tempDir("learning");
    server = await startServer({ dataDir, now: DAY });
    ids = await addWords(server, WORDS);
    await server.invoke("updateFullSettings", { daily_new_words: 2 });
    await server.kvPut("pwa_install_dismissed", "true");
    browser = await startBrowser();
    page = await browser.page();
    await page.goto(server.launchUrl);
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  it("learn keeps to the day's limit, sums up the group, and one more group goes past it for today", async () => {
    await open("/learn");
    await counterIs("learn-counter", "1 / 2");
    await answer(4); // 忘了: back in the re-practice pass
    await counterIs("learn-counter", "2 / 2");
    await answer(2);
    await counterIs("learn-counter", "1 / 1 重练");
    await answer(2);

    await byId("learn-done").waitFor();
    assert.equal(await byId("summary-answered").innerText(), "3");
    assert.equal(await byId("summary-again").innerText(), "0");
    assert.match(await byId("summary-time").innerText(), /秒/);
    assert.equal(await byId("summary-xp").innerText(), "+0 XP");
    assert.equal(
      await page.getByRole("button", { name: "再学一组" }).count(),
      1,
    );

    // Opening 学习 again offers nothing more today: the day's view with its counts.
    await open("/learn");
    await byId("learn-day-done").waitFor();
    assert.match(await byId("day-counts").innerText(), /今日新词 2 \/ 2/);
    assert.deepEqual(await server.invoke("newWords"), []);

    await page.getByRole("button", { name: "再学一组" }).click();
    await counterIs("learn-counter", "1 / 2");
    const allowance = await server.invoke("newWordAllowance");
    assert.equal(allowance.extra, 2);
    await answer(1);
    await counterIs("learn-counter", "2 / 2");
    await answer(3); // 犹豫
    await counterIs("learn-counter", "1 / 1 重练");
    await answer(4); // 忘了 again: the pass ends with the word still to practise
    await byId("learn-done").waitFor();
    assert.equal(await byId("summary-answered").innerText(), "3");
    assert.equal(await byId("summary-again").innerText(), "1");
    assert.equal(await byId("summary-again-words").innerText(), WORDS[3][0]);
  });

  it("home splits its counts as the review screens open them, and new words carry 新词 there", async () => {
    // Two more new words allowed today.
    await server.invoke("updateFullSettings", { daily_new_words: 4 });
    const stats = await server.invoke("stats");
    const due = await server.invoke("due");
    const fresh = due.filter((w) => w.phase === "new").length;
    assert.equal(fresh, 2);
    const split = `待复习 ${due.length - fresh} · 新词 ${fresh}`;

    await open("/");
    await byId("home").waitFor();
    assert.equal(
      await byId("due-split").innerText(),
      `待复习 ${stats.due_count} · 新词 ${fresh}`,
    );

    await open("/review");
    await byId("flash-card").waitFor();
    assert.equal(await byId("queue-split").innerText(), split);
    assert.equal(await byId("review-counter").innerText(), `1 / ${due.length}`);
    if (due[0].phase === "new") await byId("new-badge").waitFor();

    await open("/review-mms");
    await byId("flash-card").waitFor();
    assert.equal(await byId("queue-split").innerText(), split);
  });

  it("MMS review keeps its whole session across the word's details, then sums it up", async () => {
    await open("/review-mms");
    const total = Number(
      (await byId("review-counter").innerText()).split("/")[1],
    );
    assert.ok(total >= 2, `at least two entries (${total})`);
    await answer(4); // 忘记了: the verdict says when the word comes back
    const verdict = await byId("verdict").innerText();
    assert.match(verdict, /下次复习|后再次出现/);
    await counterIs("review-counter", `2 / ${total}`);

    await page.keyboard.press("Space");
    const word = await byId("flash-card")
      .locator("[lang=en]")
      .first()
      .innerText();
    await page.getByRole("button", { name: "详情" }).click();
    await page.waitForURL(/\/word-detail\?id=/);
    await byId("detail-main").waitFor();
    await page.goBack();
    await counterIs("review-counter", `2 / ${total}`);
    assert.equal(await flipped(), true);
    assert.equal(
      await byId("flash-card").locator("[lang=en]").first().innerText(),
      word,
    );

    await page.keyboard.press("1");
    for (let n = 3; n <= total; n++) {
      await counterIs("review-counter", `${n} / ${total}`);
      await answer(1);
    }
    await byId("review-mms-finished").waitFor();
    assert.equal(await byId("summary-answered").innerText(), String(total));
    assert.equal(await byId("summary-again").innerText(), "1");
  });

  it("a word the scheduler paused is found under 已暂停 and taken back with 恢复学习", async () => {
    const id = ids[6];
    await server.invoke("setWordAlgorithm", id, "mms");
    for (let i = 0; i < 8; i++) await server.invoke("mmsReview", id, "forget");
    const paused = await server.invoke("wordsAll", "", "paused");
    assert.deepEqual(
      paused.map((w) => w.id),
      [id],
      "blocked after repeated lapses",
    );

    await open("/words");
    await byId("words-list").waitFor();
    await page.getByRole("combobox", { name: "状态" }).selectOption("paused");
    await byId("words-list").filter({ hasText: "genuine" }).waitFor();
    assert.equal(await byId("words-total").innerText(), "共 1 个单词");

    await open(`/word-detail?id=${id}`);
    await byId("detail-paused").waitFor();
    await page.getByRole("button", { name: "恢复学习" }).click();
    await byId("detail-paused").waitFor({ state: "detached" });
    assert.deepEqual(await server.invoke("wordsAll", "", "paused"), []);
    assert.ok(
      (await server.invoke("due")).some((w) => w.id === id),
      "due again at once",
    );
  });
});

/** `lexiwell serve` with the first-run import on; the child is returned so it can be killed. */
async function serveWithImport(dataDir) {
  const child = spawn(BINARY, ["--data-dir", dataDir, "serve"], {
    env: { ...process.env, TZ: "UTC", LEXIWELL_AUTO_IMPORT: "1" },
    stdio: ["ignore", "pipe", "ignore"],
  });
  const line = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once("line", resolve);
    child.once("exit", (code) => reject(new Error(`serve exited ${code}`)));
  });
  const url = new URL(line.trim());
  const invoke = async (key) => {
    const response = await fetch(`${url.origin}/api/invoke`, {
      method: "POST",
      headers: {
        "X-Lexiwell-Token": url.searchParams.get("token"),
        "Content-Type": "application/json",
      },
      body: JSON.stringify({ key, args: [] }),
    });
    const body = await response.json();
    if (!body.ok) throw new Error(`${key}: ${body.error}`);
    return body.result;
  };
  return { child, invoke };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe("first-run import", () => {
  const dirs = [];
  after(() => {
    for (const dir of dirs) rmSync(dir, { recursive: true, force: true });
  });

  it("killed after its first list, finishes the other lists on the next start", async () => {
    // What an uninterrupted first run gives.
    const whole = tempDir("import-whole");
    dirs.push(whole);
    const expected = JSON.parse(
      execFileSync(BINARY, ["--data-dir", whole, "call", "progressLevels"], {
        env: { ...process.env, TZ: "UTC", LEXIWELL_AUTO_IMPORT: "1" },
      }).toString(),
    );
    assert.equal(expected.length, 3);

    const dataDir = tempDir("import-killed");
    dirs.push(dataDir);
    const first = await serveWithImport(dataDir);
    let status;
    for (;;) {
      status = await first.invoke("importStatus");
      if (status.done >= 1 || !status.running) break;
      await sleep(20);
    }
    first.child.kill("SIGKILL");
    await new Promise((resolve) => first.child.once("exit", resolve));
    assert.ok(
      status.running && status.done >= 1 && status.done < status.total,
      `killed between lists (${JSON.stringify(status)})`,
    );

    const second = await serveWithImport(dataDir);
    try {
      const resumed = await second.invoke("importStatus");
      assert.ok(
        resumed.running && resumed.done >= 1,
        `the lists done before are not imported again (${JSON.stringify(resumed)})`,
      );
      for (;;) {
        status = await second.invoke("importStatus");
        if (!status.running) break;
        await sleep(250);
      }
      const sort = (rows) =>
        [...rows].sort((a, b) => String(a.level).localeCompare(b.level));
      assert.deepEqual(
        sort(await second.invoke("progressLevels")),
        sort(expected),
      );
    } finally {
      second.child.kill("SIGTERM");
      await new Promise((resolve) => second.child.once("exit", resolve));
    }
  });
});
