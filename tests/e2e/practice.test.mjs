// The practice screens against the real core: a quiz whose wrong answer lands in the
// wrong-word book and its special queue on the MMS review screen, the quiz counting as the day's
// task; the vocabulary size test by keyboard; a cloze bank; the sentence cards.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import {
  addWords,
  screenshot,
  startBrowser,
  startServer,
  tempDir,
} from "./harness.mjs";

const NOW = "2026-03-02T02:00:00Z";
const WORDS = [
  ["apple", "n. 苹果"],
  ["river", "n. 河流"],
  ["candid", "adj. 坦率的"],
  ["benefit", "n. 好处，利益"],
];
const ENGLISH_OF = Object.fromEntries(WORDS.map(([en, cn]) => [cn, en]));

describe("practice screens", () => {
  let dataDir, server, browser, page;

  const open = (path) => page.goto(server.base + path);
  const button = (name) => page.getByRole("button", { name, exact: true });
  const shot = (name) => screenshot(page, name);

  before(async () => {
    dataDir = tempDir("practice");
    browser = await startBrowser();
    page = await browser.page();
    server = await startServer({ dataDir, now: NOW });
    await page.goto(server.launchUrl);
    await addWords(server, WORDS);
    await server.kvPut("pwa_install_dismissed", "true");
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  it("a spelling quiz: a wrong answer goes to the wrong-word book, the quiz completes the day's task", async () => {
    await open("/quiz");
    await page.getByText("测试中心").waitFor();
    // "已学单词" finds nothing before any review: the empty view.
    await page.getByTestId("quiz-mode-spelling").click();
    await page.getByText("词库为空，先导入一些单词再测试。").waitFor();
    await page.getByText("「已学单词」还没有单词").waitFor();
    // The same quiz over the whole library, in one step.
    await button("改用全部词库").click();
    await page.getByTestId("quiz-question").waitFor();
    assert.equal(await page.getByTestId("quiz-position").innerText(), "1 / 4");
    for (let i = 0; i < 4; i++) {
      const meaning = await page.getByTestId("quiz-meaning").innerText();
      // The field has the focus as soon as the question shows: type at once and confirm with Enter.
      await page.keyboard.type(
        i === 0 ? "wrongword" : `  ${ENGLISH_OF[meaning].toUpperCase()} `,
      );
      await page.keyboard.press("Enter");
      await page.getByTestId("quiz-feedback").waitFor();
      if (i === 0) {
        await page.getByText("已加入错题本").waitFor();
        await shot("quiz-feedback");
      } else await page.getByText("回答正确").waitFor();
      await page.keyboard.press("Enter"); // 下一题 / 查看结果 holds the focus
    }
    await page.getByTestId("quiz-result").waitFor();
    await page.getByText("正确 3 / 4").waitFor();
    await page.getByText("+24 XP").waitFor();
    await shot("quiz-result");

    const tasks = await server.invoke("dailyTasks");
    const quiz = tasks.tasks.find((t) => t.title === "完成测验");
    assert.equal(quiz.done, 1);

    await button("查看错题本").click();
    await page.waitForURL(/\/wrong-words$/);
    await page.getByTestId("wrong-word").first().waitFor();
    assert.equal(await page.getByTestId("wrong-total").innerText(), "1");
    await page.getByText("你的答案：wrongword").waitFor();
    await page.getByTestId("wrong-advice").waitFor();
    await shot("wrong-words");

    // The special queue of the recent group, worked through on the MMS review screen.
    await button("复习近期错题").click();
    await page.waitForURL(/\/review-mms\?queue=wrong_words$/);
    await page.getByTestId("queue-badge").waitFor();
    assert.equal(await page.getByTestId("review-counter").innerText(), "1 / 1");
    await page.keyboard.press("Space");
    await page.keyboard.press("1");
    await page.getByTestId("review-mms-finished").waitFor();
    await page.getByText("这组专项错题已经复习完。").waitFor();
    assert.equal((await server.invoke("getReviewQueue")).queue, null);
  });

  it("a choice quiz by keyboard: digits answer, Enter moves on", async () => {
    await open("/quiz");
    await button("全部词库").click();
    await button("5").click();
    await page.getByTestId("quiz-mode-choice").click();
    await page.getByTestId("quiz-option").first().waitFor();
    assert.equal(await page.getByTestId("quiz-option").count(), 4);
    await page.keyboard.press("2");
    await page.getByTestId("quiz-feedback").waitFor();
    assert.equal(
      await page.getByTestId("quiz-option").first().isDisabled(),
      true,
    );
    await shot("quiz-choice");
    await page.keyboard.press("Enter");
    assert.equal(await page.getByTestId("quiz-position").innerText(), "2 / 4");
  });

  it("the vocabulary size test with Y and N", async () => {
    await open("/vocabulary-test");
    await button("开始测试").click();
    await page.getByTestId("vocab-testing").waitFor();
    assert.equal(
      await page.getByTestId("vocab-position").innerText(),
      "1 / 24",
    );
    await shot("vocab-testing");
    for (let i = 0; i < 24; i++) {
      const word = await page.getByTestId("vocab-word").innerText();
      const real = WORDS.some(([en]) => en === word);
      await page.keyboard.press(real ? "y" : "ArrowLeft");
      if (i < 23)
        await page
          .getByTestId("vocab-position")
          .filter({ hasText: `${i + 2} / 24` })
          .waitFor();
    }
    await page.getByTestId("vocab-result").waitFor();
    assert.equal(
      await page.getByTestId("vocab-estimate").innerText(),
      "20,000",
    );
    await page.getByText("接近母语水平！").waitFor();
    await page.getByText("高置信度").waitFor();
    await shot("vocab-result");
  });

  it("a cloze bank: Enter grades, the answers are shown", async () => {
    await open("/cloze");
    await page.getByTestId("cloze-bank-cet4").click();
    await page.getByTestId("cloze-session").waitFor();
    assert.match(
      await page.getByTestId("cloze-position").innerText(),
      /^1 \/ \d+ · 共 \d 个空$/,
    );
    await page.keyboard.type("zzz");
    await page.keyboard.press("Enter");
    await page.getByTestId("cloze-feedback").waitFor();
    await page.getByText(/空 1：你的答案"zzz" ✗ 正确答案：/).waitFor();
    await shot("cloze");
    await button("下一题").click();
    assert.match(await page.getByTestId("cloze-position").innerText(), /^2 \//);
  });

  it("sentence cards: empty before the import, then cards with key words", async () => {
    await open("/sentence-learn");
    await page.getByText("请先导入「100句子·高考词汇」词库").waitFor();
    await server.invoke("importWords", "gaokao_100sentences.json");
    await open("/sentence-learn");
    await page.getByTestId("sentence-card").waitFor();
    assert.match(
      await page.getByTestId("sentence-position").innerText(),
      /^1 \/ \d+$/,
    );
    await page.getByTestId("sentence-card").click();
    await page.getByText("核心词汇（点击查看详情）").waitFor();
    await shot("sentence-learn");
    await button("下一句").click();
    assert.match(
      await page.getByTestId("sentence-position").innerText(),
      /^2 \//,
    );
  });

  it("the home screen's task rows and shortcuts lead to the practice screens", async () => {
    for (const [name, path, title] of [
      [/完成测验/, /\/quiz$/, "测试中心"],
      [/处理错题/, /\/wrong-words$/, "错题本"],
      [/词汇量测试/, /\/vocabulary-test$/, "测测你的词汇量"],
      [/^测试中心/, /\/quiz$/, "测试中心"],
      [/^完形填空/, /\/cloze$/, "完形填空"],
    ]) {
      await open("/");
      await page.getByTestId("home").waitFor();
      await page.getByRole("link", { name }).first().click();
      await page.waitForURL(path);
      await page.getByText(title, { exact: true }).waitFor();
    }
    // The quiz's start leads on to the other practice screens.
    await open("/quiz");
    await page
      .getByTestId("quiz-more")
      .getByRole("link", { name: "完形填空" })
      .click();
    await page.waitForURL(/\/cloze$/);
    await page.getByText("完形填空", { exact: true }).waitFor();
  });

  it("no page errors", () => {
    assert.deepEqual(browser.problems, []);
  });
});
