// The learning loop against the real core: learn three new words, come back weeks later,
// review on both review screens and watch the dashboard's counters follow; then a special
// wrong-word queue. Screenshots of the four screens go to build/e2e-screens.
import assert from "node:assert/strict";
import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  addWords,
  missingKeys,
  settled,
  SHOTS,
  startBrowser,
  startServer,
  tempDir,
} from "./harness.mjs";

const DAY_ONE = "2026-03-02T02:00:00Z";
const WEEKS_LATER = "2026-04-20T02:00:00Z";
const WORDS = [
  [
    "abandon",
    "v. 放弃；抛弃 搭配 give up 放弃",
    {
      phonetic: "/əˈbændən/",
      example_en: "He abandoned the plan.",
      example_cn: "他放弃了计划。",
    },
  ],
  ["benefit", "n. 好处，利益"],
  ["candid", "adj. 坦率的"],
];
const NEEDED = {
  learn: ["newWords", "advancedReview", "getFullSettings"],
  review: [
    "due",
    "review",
    "mmsReview",
    "stats",
    "getSettings",
    "achievements",
  ],
  dashboard: ["stats", "due", "dailyTasks", "checkNotifications", "words"],
  queue: ["getReviewQueue", "clearReviewQueue", "mmsReview"],
};

const missing = await missingKeys([...new Set(Object.values(NEEDED).flat())]);
const waitsFor = (part) => {
  const keys = NEEDED[part].filter((k) => missing.includes(k));
  return keys.length ? `waits for core keys: ${keys.join(", ")}` : false;
};

describe("learning loop", () => {
  let dataDir, server, browser, page, ids;

  const text = (t) => page.getByText(t, { exact: true });
  const open = (path) => page.goto(server.base + path);
  const counter = () => page.getByTestId("learn-counter").innerText();
  const flipped = async () =>
    (await page.getByTestId("flash-card").getAttribute("data-flipped")) ===
    "true";
  const tile = async (id) => Number(await page.getByTestId(id).innerText());
  const shot = async (name) => {
    mkdirSync(SHOTS, { recursive: true });
    await page.waitForTimeout(300);
    await page.screenshot({
      path: join(SHOTS, `${name}.png`),
      fullPage: name.startsWith("home"),
    });
  };
  const restart = async (now) => {
    await server?.stop();
    server = await startServer({ dataDir, now });
    await page.goto(server.launchUrl);
  };
  const dashboard = async () => {
    await open("/");
    await page.getByTestId("home").waitFor();
    return { today: await tile("tile-today"), due: await tile("tile-due") };
  };

  before(async () => {
    dataDir = tempDir("flows");
    browser = await startBrowser();
    page = await browser.page();
    await restart(DAY_ONE);
    ids = await addWords(server, WORDS);
    // Keeps Chromium's install card out of the screenshots.
    await server.kvPut("pwa_install_dismissed", "true");
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  it(
    "learn: details and back, skip and return, then the re-practice pass",
    { skip: waitsFor("learn") },
    async () => {
      await open("/learn");
      await page.getByTestId("flash-card").waitFor();
      assert.equal(await counter(), "1 / 3");
      assert.equal(await page.getByTestId("learn-badge").innerText(), "新词");
      assert.ok(await text("abandon").count());

      // Opening the details keeps the way back: the same card, turned.
      await page.getByTestId("flash-card").click();
      await shot("learn");
      await page.getByRole("button", { name: "详情" }).click();
      await page.waitForURL(new RegExp(`/word-detail\\?id=${ids[0]}$`));
      await page.goBack();
      await page.waitForSelector('[data-flipped="true"]');
      assert.equal(await counter(), "1 / 3");

      // "下一个" records nothing; "上一个" comes back turned.
      await page.getByRole("button", { name: /下一个/ }).click();
      assert.equal(await counter(), "2 / 3");
      assert.equal(await flipped(), false);
      await page.getByRole("button", { name: /上一个/ }).click();
      assert.equal(await counter(), "1 / 3");
      assert.equal(await flipped(), true);

      await page.getByRole("button", { name: "忘了" }).click();
      await page
        .getByTestId("learn-counter")
        .filter({ hasText: "2 / 3" })
        .waitFor();
      await page.keyboard.press("Space");
      await page.keyboard.press("2"); // 记得
      await page
        .getByTestId("learn-counter")
        .filter({ hasText: "3 / 3" })
        .waitFor();
      await page.getByTestId("flash-card").click();
      await page.getByRole("button", { name: "犹豫" }).click();

      await page
        .getByTestId("learn-counter")
        .filter({ hasText: "1 / 2 重练" })
        .waitFor();
      assert.equal(
        await page.getByTestId("learn-badge").innerText(),
        "再练 (2 个待重练)",
      );
      assert.ok(await text("abandon").count());
      assert.equal(
        await page.getByRole("button", { name: /上一个|下一个/ }).count(),
        0,
      );
      await page.getByTestId("flash-card").click();
      await page.getByRole("button", { name: "记得" }).click();

      await page
        .getByTestId("learn-counter")
        .filter({ hasText: "1 / 1 重练" })
        .waitFor();
      assert.ok(await text("candid").count());
      await page.getByTestId("flash-card").click();
      await page.getByRole("button", { name: "犹豫" }).click();
      await text("今日新词已完成").waitFor();
    },
  );

  it(
    "dashboard: counts the day's answers",
    { skip: waitsFor("learn") || waitsFor("dashboard") },
    async () => {
      const { today } = await dashboard();
      assert.equal(
        today,
        5,
        "three first answers and two in the re-practice pass",
      );
      await shot("home");
    },
  );

  it(
    "review: a due word on each review screen moves today's counters",
    { skip: waitsFor("learn") || waitsFor("review") || waitsFor("dashboard") },
    async () => {
      await restart(WEEKS_LATER);
      const start = await dashboard();
      assert.equal(start.today, 0);
      assert.ok(
        start.due >= 2,
        `words are due weeks later (due: ${start.due})`,
      );

      await open("/review");
      await page.getByTestId("flash-card").waitFor();
      await page.getByTestId("flash-card").click();
      await shot("review");
      // A double click records one review.
      await page.getByRole("button", { name: "比较熟" }).dblclick();
      await page.waitForSelector(
        '[data-flipped="false"], [data-testid="review-finished"], [data-testid="review-empty"]',
      );
      let now = await dashboard();
      assert.equal(now.today, 1);
      assert.equal(now.due, start.due - 1);

      await open("/review-mms");
      await page.getByTestId("flash-card").waitFor();
      await page.getByTestId("flash-card").click();
      await shot("review-mms");
      await page.getByRole("button", { name: /记得很好/ }).dblclick();
      await page.getByTestId("verdict").waitFor();
      await page.getByTestId("verdict").waitFor({ state: "detached" });
      now = await dashboard();
      assert.equal(now.today, 2);
      const stats = await server.invoke("stats");
      assert.equal(stats.today_reviewed, 2);
      assert.equal(
        Number(await page.getByTestId("count-correct").innerText()) +
          Number(await page.getByTestId("count-incorrect").innerText()),
        2,
      );
    },
  );

  it(
    "MMS review works through a stored wrong-word queue in its order and clears it",
    { skip: waitsFor("queue") },
    async () => {
      const queue = {
        type: "wrong_words:recent",
        title: "近期错题专项复习",
        ids: [ids[2], ids[0]],
        created_at: "2026-04-20T02:00:00.000Z",
      };
      await server.kvPut("vocab_review_queue", JSON.stringify(queue));
      await open("/review-mms?queue=wrong_words");
      await page.getByTestId("queue-badge").waitFor();
      assert.equal(
        await page.getByTestId("queue-badge").innerText(),
        "近期错题专项复习",
      );
      for (const [i, word] of [
        ["1 / 2", "candid"],
        ["2 / 2", "abandon"],
      ]) {
        await page
          .getByTestId("review-counter")
          .filter({ hasText: i })
          .waitFor();
        assert.ok(await text(word).count(), `${word} at ${i}`);
        await page.keyboard.press("Space");
        await page.keyboard.press("2");
      }
      await text("这组专项错题已经复习完。").waitFor();
      await page.waitForFunction(async () => {
        const r = await fetch("/api/kv/vocab_review_queue");
        return (
          r.headers.get("content-type") === "application/json" &&
          (await r.text()) === "null"
        );
      });
    },
  );

  it(
    "nothing overflows at 360 pixels, in both themes",
    { skip: waitsFor("learn") || waitsFor("dashboard") },
    async () => {
      // Fresh words, so that the learn screen shows a card rather than its finished view.
      await addWords(server, [
        ["diligent", "adj. 勤奋的，勤勉的"],
        ["eloquent", "adj. 雄辩的，有说服力的 派生 eloquence 口才"],
      ]);
      await page.setViewportSize({ width: 360, height: 760 });
      try {
        for (const scheme of ["light", "dark"]) {
          await server.kvPut("theme", scheme);
          for (const path of [
            "/",
            "/learn",
            "/review",
            "/review-mms",
            "/settings",
          ]) {
            await open(path);
            await page.locator("main > *").first().waitFor();
            await settled(page);
            const cards = page.getByTestId("flash-card");
            if ((await cards.count()) && !(await flipped())) {
              await cards.click();
              await settled(page);
            }
            const width = await page.evaluate(
              () => document.documentElement.scrollWidth,
            );
            assert.ok(width <= 360, `${path} (${scheme}) is ${width} px wide`);
            await shot(
              `${path === "/" ? "home" : path.slice(1)}-360-${scheme}`,
            );
          }
        }
      } finally {
        await page.setViewportSize({ width: 420, height: 760 });
        await server.kvPut("theme", "light");
      }
    },
  );

  it("runs under the page policy without violations", () => {
    assert.deepEqual(browser.problems, []);
  });
});
