// What the screens show for failed, slow and unusual answers of the core. The page's calls
// are answered by a stand-in core inside the browser; everything else (assets, key-value store)
// comes from the real program.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, beforeEach, describe, it } from "node:test";
import { startBrowser, startServer, tempDir } from "./harness.mjs";

const STATS = {
  due_count: 2,
  new_count: 18,
  mastered_count: 7,
  total_count: 120,
  streak_days: 4,
  today_reviewed: 2,
  today_correct: 1,
  today_incorrect: 1,
};
const TASKS = {
  date: "2026-03-02",
  completed: 1,
  total: 4,
  percent: 37,
  checked_in: true,
  perfect_checkin: false,
  streak_days: 4,
  tasks: [
    {
      key: "new_words",
      title: "学习新词",
      done: 2,
      target: 20,
      href: "/learn",
      unit: "词",
    },
    {
      key: "reviews",
      title: "完成复习",
      done: 0,
      target: 2,
      href: "/review-mms",
      unit: "词",
    },
    {
      key: "quiz",
      title: "完成测验",
      done: 0,
      target: 1,
      href: "/quiz",
      unit: "次",
    },
    {
      key: "wrong_words",
      title: "处理错题",
      done: 1,
      target: 1,
      href: "/wrong-words",
      unit: "完成",
    },
  ],
};
const WORD = {
  id: 11,
  english: "abandon",
  chinese: "v. 放弃 搭配 give up 放弃",
  phonetic: "/əˈbændən/",
  total_reviews: 0,
};
const DUE = [
  {
    ...WORD,
    interval_days: 3,
    ease_factor: 2.5,
    repetitions: 2,
    phase: "review",
  },
  {
    id: 12,
    english: "benefit",
    chinese: "n. 好处",
    interval_days: 5,
    ease_factor: 2.6,
    repetitions: 1,
    phase: "review",
  },
  {
    id: 13,
    english: "candid",
    chinese: "adj. 坦率的",
    total_reviews: 0,
    phase: "new",
  },
];
const BASE = {
  stats: STATS,
  due: DUE,
  checkNotifications: { due_today: 2, should_remind: false },
  dailyTasks: TASKS,
  learningReport: {
    plan_summary: { perfect: false },
    next_step: { key: "review", title: "先复习到期词", count: 2 },
  },
  getFullSettings: {
    auto_play_front: true,
    auto_play_back: false,
    auto_play_times: 1,
    study_level: "",
    word_sort: "default",
  },
  getSettings: { auto_play_tts: false },
  words: [
    { id: 11, english: "abandon", chinese: "放弃", is_learned: 1 },
    { id: 12, english: "benefit", chinese: "好处", is_learned: 0 },
  ],
  newWords: [WORD],
  getReviewQueue: { queue: null, words: [] },
};
const fail = (message) => ({ fail: message });

describe("screen states", () => {
  let dataDir, server, browser, page, calls;

  /** Answers the page's operations from `table` (a value, a failure, or a function of the arguments). */
  async function fakeCore(table, { delay = 0 } = {}) {
    calls = [];
    await page.unroute("**/api/invoke");
    await page.route("**/api/invoke", async (route) => {
      const { key, args } = JSON.parse(route.request().postData());
      calls.push({ key, args });
      if (delay) await new Promise((resolve) => setTimeout(resolve, delay));
      let answer =
        key in table ? table[key] : fail(`operation not available yet: ${key}`);
      if (typeof answer === "function") answer = answer(...args);
      const body =
        answer && typeof answer === "object" && "fail" in answer
          ? { ok: false, error: answer.fail }
          : { ok: true, result: answer };
      // The page may have moved on while a slow answer was pending.
      await route
        .fulfill({
          contentType: "application/json",
          body: JSON.stringify(body),
        })
        .catch(() => {});
    });
  }

  const open = async (path) => {
    await page.goto(server.base + path);
  };
  const text = (t) => page.getByText(t, { exact: true });

  before(async () => {
    dataDir = tempDir("states");
    server = await startServer({ dataDir });
    browser = await startBrowser();
    page = await browser.page();
    await page.goto(server.launchUrl);
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });
  beforeEach(() => {
    calls = [];
  });

  describe("home dashboard", () => {
    it("shows the skeleton while the core is slow, then the dashboard", async () => {
      await fakeCore(BASE, { delay: 800 });
      await open("/");
      await page.getByTestId("home-loading").waitFor();
      assert.equal(
        await page.getByText("4 天").count(),
        0,
        "no streak while loading",
      );
      await page.getByTestId("home").waitFor();
      assert.equal(await page.getByTestId("tile-today").innerText(), "2");
    });

    for (const [name, error, shown] of [
      ["stats", "磁盘已满", "磁盘已满"],
      ["due", "", "数据加载失败"],
    ]) {
      it(`turns a failure of ${name} into the error panel`, async () => {
        await fakeCore({ ...BASE, [name]: fail(error) });
        await open("/");
        const panel = page.getByTestId("home-error");
        await panel.waitFor();
        assert.match(
          await panel.innerText(),
          new RegExp(`加载失败[\\s\\S]*${shown}`),
        );
        const reloaded = page.waitForEvent("load");
        await page.getByRole("button", { name: "重试" }).click();
        await reloaded;
      });
    }

    it("shows the empty-library panel when no word is in scope", async () => {
      await fakeCore({ ...BASE, stats: { ...STATS, total_count: 0 } });
      await open("/");
      await page.getByTestId("home-empty").waitFor();
      await page.getByRole("button", { name: "导入词库" }).click();
      await page.waitForURL(/\/words$/);
    });

    // Each case: answers that differ from BASE, texts that must show, texts that must not.
    const cases = [
      {
        name: "full day with reminder and due words",
        answers: { checkNotifications: { due_today: 3, should_remind: true } },
        shown: [
          "还有 3 个词待复习",
          "每日任务",
          "已打卡",
          "完成 1 / 4 · 连续 4 天",
          "2 / 20 词",
          "1 / 1 完成",
          "先复习到期词",
          "今日完成 37%",
          "待复习 2 · 新词 1",
          "3d",
          "新词",
          "abandon",
          "已学",
          "4 天",
        ],
        hidden: ["今日已完成", "暂无单词"],
      },
      {
        name: "optional calls failing",
        answers: {
          checkNotifications: fail("x"),
          dailyTasks: fail("x"),
          learningReport: fail("x"),
          words: fail("x"),
        },
        shown: ["学习报告 · 明日建议", "今日完成 0%", "暂无单词"],
        hidden: ["每日任务", "还有 2 个词待复习"],
      },
      {
        name: "finished day",
        answers: {
          stats: { ...STATS, due_count: 0, new_count: 0, today_reviewed: 20 },
          due: [],
          learningReport: {
            plan_summary: { perfect: true },
            next_step: { key: "quiz", title: "做一次测验", count: 1 },
          },
          dailyTasks: { ...TASKS, perfect_checkin: true },
        },
        shown: ["今日已完成", "明天继续保持", "完美学习日", "完美"],
        hidden: ["今日进度", "去复习", "做一次测验"],
      },
      {
        name: "reminder withheld after a review today",
        answers: { checkNotifications: { due_today: 3, should_remind: false } },
        shown: ["待复习"],
        hidden: ["还有 3 个词待复习"],
      },
    ];
    for (const c of cases) {
      it(c.name, async () => {
        await fakeCore({ ...BASE, ...c.answers });
        await open("/");
        await page.getByTestId("home").waitFor();
        for (const t of c.shown)
          await text(t).first().waitFor({ timeout: 5000 });
        for (const t of c.hidden)
          assert.equal(await text(t).count(), 0, `hides ${t}`);
      });
    }
  });

  describe("card screens", () => {
    it("fall back to their empty views when loading fails", async () => {
      await fakeCore({ getFullSettings: fail("x"), getSettings: fail("x") });
      for (const [path, lines] of [
        ["/learn", ["所有单词已学完"]],
        ["/review", ["暂无待复习单词", "去学些新词吧！"]],
        ["/review-mms", ["复习完成", "今天的到期复习已完成。"]],
      ]) {
        await open(path);
        for (const line of lines) await text(line).waitFor();
      }
    });

    it("learn: shows the back's extras, keeps a failed answer's buttons disabled", async () => {
      await fakeCore({
        ...BASE,
        newWords: [
          WORD,
          { ...WORD, id: 12, english: "benefit", chinese: "n. 好处" },
        ],
        ecdictLookup: { word: "abandon", pos: "v.", bnc: 1000 },
        sentences: {
          sentences: [{ en: "Never ABANDON hope.", cn: "永不放弃希望。" }],
        },
        wordSentences: {
          word: "abandon",
          sentences: [{ en: "They abandon the ship.", cn: "他们弃船。" }],
          total: 1,
          source: "词库内置",
        },
        advancedReview: fail("database is locked"),
      });
      await open("/learn");
      await page.getByTestId("flash-card").click();
      await text("词频 40/100").waitFor();
      assert.ok(await text("词性: v.").count());
      assert.equal(await page.locator("mark").first().innerText(), "ABANDON");
      await text("— 词库内置").waitFor();
      assert.match(
        await page.getByTestId("card-meaning").innerText(),
        /放弃\n搭配：give up 放弃/,
      );

      // The screen logs the failed answer once it has handled it.
      const failed = page.waitForEvent("console", (m) =>
        m.text().includes("review failed"),
      );
      await page.getByRole("button", { name: "记得", exact: true }).click();
      await failed;
      await page.waitForFunction(
        () =>
          [...document.querySelectorAll("button")].filter((b) => b.disabled)
            .length === 4,
      );
      assert.equal(calls.filter((c) => c.key === "advancedReview").length, 1);
      assert.equal(
        await page.getByTestId("flash-card").getAttribute("data-flipped"),
        "true",
      );
      await page.getByRole("button", { name: /下一个/ }).click();
      assert.equal(
        await page.getByTestId("learn-counter").innerText(),
        "2 / 2",
      );
    });

    it("learn: the keys do nothing while an answer is being sent", async () => {
      await fakeCore(
        {
          ...BASE,
          newWords: [WORD, { ...WORD, id: 12, english: "benefit" }],
          advancedReview: { success: true },
        },
        { delay: 400 },
      );
      await open("/learn");
      await page.getByTestId("flash-card").waitFor();
      await page.keyboard.press("Space");
      await page.waitForSelector('[data-flipped="true"]');
      await page.keyboard.press("2");
      await page.keyboard.press("2");
      await page.keyboard.press("Space");
      await page
        .getByTestId("learn-counter")
        .filter({ hasText: "2 / 2" })
        .waitFor();
      assert.equal(
        await page.getByTestId("flash-card").getAttribute("data-flipped"),
        "false",
      );
      assert.deepEqual(
        calls.filter((c) => c.key === "advancedReview").map((c) => c.args),
        [[11, "familiar"]],
      );
    });

    it("classic review: a failed answer can be given again; the end lists the achievements it earned", async () => {
      let failures = 1;
      let achievementCalls = 0;
      const earnedBy = (checkedIn) => ({
        xp: 0,
        level: 0,
        level_name: "新手",
        next_level_xp: 100,
        progress: 0,
        achievements: [
          {
            id: "first_import",
            name: "初次导入",
            icon: "",
            desc: "导入第一批单词",
            earned: true,
          },
          {
            id: "first_review",
            name: "初次复习",
            icon: "",
            desc: "完成第一次复习",
            earned: true,
          },
          {
            id: "first_quiz",
            name: "初次测验",
            icon: "",
            desc: "完成第一次测验",
            earned: false,
          },
          {
            id: "today_checkin",
            name: "今日打卡",
            icon: "",
            desc: "完成今日学习",
            earned: checkedIn,
          },
          {
            id: "wrong_clean",
            name: "零失误",
            icon: "",
            desc: "没有错词记录",
            earned: true,
          },
        ],
      });
      await fakeCore({
        ...BASE,
        due: [DUE[2]],
        review: () =>
          failures-- > 0
            ? fail("busy")
            : { next_interval: 1, ease_factor: 2.5, next_review: "2026-03-03" },
        // Today's check-in is earned by this session's answer; the others were earned before.
        achievements: () => earnedBy(achievementCalls++ > 0),
      });
      await open("/review");
      await text("1 / 1").waitFor();
      assert.equal(
        await page.getByText("连续答对").count(),
        0,
        "a new entry has no streak badge",
      );
      await page.keyboard.press("Enter");
      await text("间隔 天 · EF 0.0").waitFor();
      await page.getByRole("button", { name: "比较熟" }).click();
      await page.waitForFunction(() =>
        [...document.querySelectorAll("button")].some(
          (b) => b.textContent === "比较熟" && !b.disabled,
        ),
      );
      await page.keyboard.press("5");
      await text("新成就解锁！").waitFor();
      assert.deepEqual(await page.locator(".badge").allInnerTexts(), [
        "今日打卡 — 完成今日学习",
      ]);
      assert.deepEqual(
        calls.filter((c) => c.key === "review").map((c) => c.args),
        [
          [13, 4],
          [13, 5],
        ],
      );
    });

    it("MMS review: shows the verdict, then the next card", async () => {
      const verdicts = [
        {
          phase: "learning",
          interval_minutes: 1440,
          memory_durability: 35,
          is_leech: true,
        },
        {
          phase: "review",
          interval_days: 6,
          interval_minutes: 0,
          memory_durability: 80,
          is_leech: false,
        },
      ];
      await fakeCore({
        ...BASE,
        due: DUE.slice(0, 2),
        mmsReview: () => verdicts.shift(),
      });
      await open("/review-mms");
      await text("1 / 2").waitFor();
      assert.equal(await page.getByTestId("phase-badge").innerText(), "复习中");
      await page.getByTestId("flash-card").click();
      await page.getByRole("button", { name: /忘记了/ }).click();
      await text("将在 24 小时 后再次出现").waitFor();
      assert.ok(await text("这个词多次遗忘，已被标记为顽固词").count());
      assert.equal(
        await page.getByTestId("phase-badge").first().innerText(),
        "学习中",
      );
      await text("2 / 2").waitFor();
      await page.keyboard.press("Space");
      await page.keyboard.press("1");
      await text("下次复习：6 天后").waitFor();
      await text("今天的到期复习已完成。").waitFor();
      assert.deepEqual(
        calls.filter((c) => c.key === "mmsReview").map((c) => c.args),
        [
          [11, "forget"],
          [12, "well_familiar"],
        ],
      );
    });
  });

  it("runs under the page policy without violations", () => {
    assert.deepEqual(browser.problems, []);
  });
});
