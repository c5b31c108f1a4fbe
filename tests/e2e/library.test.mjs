// The word library against the real core: browse and search, filter by level, add a word,
// import a built-in list and delete a level, a word's detail with its note, examples and
// memory aids, and looking up a word the library lacks. Last, how long the list takes to show
// a page and a long answer, against an empty one (printed as ratios).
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

const WORDS = [
  ["apple", "n. 苹果"],
  ["application", "n. 申请；应用"],
  ["vivid", "adj. 生动的", { level: "cet6" }],
  ["transport", "v. 运输", { level: "cet6" }],
];

describe("word library", () => {
  let dataDir, server, browser, page, ids;

  const open = async (path) => {
    await page.goto(server.base + path);
  };
  const total = () => page.getByTestId("words-total").innerText();
  const shot = (name) => screenshot(page, name);

  before(async () => {
    dataDir = tempDir("library");
    browser = await startBrowser();
    page = await browser.page();
    server = await startServer({ dataDir });
    await page.goto(server.launchUrl);
    ids = await addWords(server, WORDS);
    await server.kvPut("pwa_install_dismissed", "true");
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  it("browses, searches and filters by level", async () => {
    await open("/words");
    await page.getByTestId("words-list").waitFor();
    assert.equal(await total(), "共 4 个单词");
    await shot("words");

    await page.getByLabel("搜索").fill("appl");
    await page
      .getByTestId("words-total")
      .filter({ hasText: "共 2 个单词" })
      .waitFor();
    await page.getByLabel("搜索").fill("");
    await page
      .getByTestId("words-total")
      .filter({ hasText: "共 4 个单词" })
      .waitFor();

    await page.getByRole("button", { name: "CET-6 六级(2)" }).click();
    await page
      .getByTestId("words-total")
      .filter({ hasText: "共 2 个单词" })
      .waitFor();
    const settings = await server.invoke("getFullSettings");
    assert.equal(settings.study_level, "cet6");
    await page.getByRole("button", { name: "清除筛选" }).click();
    await page
      .getByTestId("words-total")
      .filter({ hasText: "共 4 个单词" })
      .waitFor();
    assert.equal((await server.invoke("getFullSettings")).study_level, "");
  });

  it("adds a word, refusing a blank meaning", async () => {
    await open("/words");
    await page.getByTestId("words-list").waitFor();
    await page.getByRole("button", { name: "添加" }).click();
    await page.getByLabel("英文 *").fill("kiwi");
    await page
      .getByRole("dialog")
      .getByRole("button", { name: "添加" })
      .click();
    await page.getByText("英文和中文不能为空").waitFor();
    await page.getByLabel("中文 *").fill("猕猴桃");
    await page.keyboard.press("Enter");
    await page.getByText("添加成功").waitFor();
    await page
      .getByTestId("words-total")
      .filter({ hasText: "共 5 个单词" })
      .waitFor();
  });

  it("imports a list from the catalogue, then deletes its level", async () => {
    await open("/words");
    await page.getByRole("tab", { name: "导入词库" }).click();
    await page.getByTestId("catalogue").waitFor();
    await shot("words-import");
    await page.getByRole("button", { name: "导入 中考英语" }).click();
    const notice = page.getByText(/^已导入 \d+ 个单词$/);
    await notice.waitFor({ timeout: 30000 });
    const count = Number((await notice.innerText()).match(/\d+/)[0]);
    assert.ok(count > 1000, `imported ${count}`);
    await page.getByRole("button", { name: "导入 中考英语" }).click();
    await page.getByText("词库已存在，无需重复导入").waitFor();

    await page.getByRole("tab", { name: "单词列表" }).click();
    const chip = page.getByRole("button", { name: `中考英语(${count})` });
    await chip.waitFor();
    await page.getByRole("button", { name: "删除词库「中考英语」" }).click();
    await page.getByRole("dialog", { name: "确认删除词库" }).waitFor();
    await page
      .getByText(`将删除「中考英语」的全部 ${count} 个单词，此操作不可撤销。`)
      .waitFor();
    await page.getByRole("button", { name: "确认删除" }).click();
    await page.getByText(`已删除词库「中考英语」(${count} 个单词)`).waitFor();
    await chip.waitFor({ state: "detached" });
  });

  it("shows a word's detail: notes, examples and memory aids", async () => {
    await open(`/word-detail?id=${ids[2]}`);
    await page.getByTestId("detail-main").waitFor();
    await page.getByTestId("detail-note").waitFor();
    const examples = page.getByTestId("detail-examples");
    await examples.getByRole("button", { name: "朗读例句" }).first().waitFor();
    const mnemonic = await page.getByTestId("detail-mnemonic").innerText();
    assert.match(mnemonic, /谐音\/词源：viv-活/);
    assert.match(mnemonic, /词根拆解：含词根 "vid"/);
    await shot("word-detail");
    // The enhancement was built once and is cached.
    const cached = await server.invoke("getEnhancement", ids[2]);
    assert.equal(cached.enhancement.word, "vivid");

    // From the examples to writing one's own sentence with the word; Ctrl+Enter checks it.
    await examples.getByRole("link", { name: "造句练习" }).click();
    await page.waitForURL(/\/sentence-practice\?word=vivid$/);
    const sentence = page.getByLabel("你的句子");
    await sentence.fill("a vivid dream i had");
    await sentence.press("Control+Enter");
    await page
      .getByTestId("grammar-result")
      .getByText("句子首字母应大写")
      .waitFor();
    await sentence.fill("The picture is very vivid.");
    await sentence.press("Control+Enter");
    await page
      .getByTestId("grammar-result")
      .getByText("句子语法正确!")
      .waitFor();
    await shot("sentence-practice");

    await open("/word-detail?id=99999");
    await page.getByText("找不到单词").waitFor();
  });

  it("the textbook tab: none shipped, and a catalogue's editions, grades and units", async () => {
    await open("/words");
    await page.getByRole("tab", { name: "教材" }).click();
    await page.getByText("暂无教材词库").waitFor();

    // No textbook is shipped, so the catalogue and its import are answered here.
    const calls = [];
    const grade = (filename, label) => ({
      filename,
      grade: label,
      total_words: 96,
      unit_count: 6,
    });
    await page.route("**/api/invoke", async (route) => {
      const body = route.request().postDataJSON();
      if (body.key === "textbookLists")
        return route.fulfill({
          contentType: "application/json",
          body: JSON.stringify({
            ok: true,
            result: [
              {
                edition: "人教版",
                grades: [
                  grade("pep_grade3.json", "三年级"),
                  grade("pep_grade4.json", "四年级"),
                ],
              },
              {
                edition: "外研版",
                grades: [grade("fltrp_grade3.json", "三年级")],
              },
            ],
          }),
        });
      if (body.key === "textbookImport") {
        calls.push(body.args);
        return route.fulfill({
          contentType: "application/json",
          body: JSON.stringify({
            ok: true,
            result: { success: true, count: 16 },
          }),
        });
      }
      return route.continue();
    });
    try {
      await open("/words");
      await page.getByRole("tab", { name: "教材" }).click();
      const pep = page.getByRole("button", { name: /人教版\s*2 个年级/ });
      const fltrp = page.getByRole("button", { name: /外研版\s*1 个年级/ });
      await pep.click();
      const grade4 = page.getByRole("button", {
        name: "四年级 — 96 词 · 6 单元",
      });
      await grade4.waitFor();
      await grade4.click();
      assert.equal(await page.getByText(/^第 \d 单元$/).count(), 6);
      await shot("words-textbook");
      await page
        .getByText("第 3 单元")
        .locator("..")
        .getByRole("button", { name: "导入" })
        .click();
      await page.getByText("已导入 16 个单词").waitFor();
      assert.deepEqual(calls, [["pep_grade4.json", "unit3"]]);
      // Opening another edition closes the first.
      await fltrp.click();
      await grade4.waitFor({ state: "detached" });
      assert.equal(await pep.getAttribute("aria-expanded"), "false");
    } finally {
      await page.unroute("**/api/invoke");
    }
  });

  it("looks up a word the library lacks and adds it", async () => {
    await open("/lookup");
    await page.getByTestId("lookup-idle").waitFor();
    await page.getByLabel("输入英文单词").fill("serendipity");
    await page.keyboard.press("Enter");
    await page.getByTestId("lookup-error").getByText("not found").waitFor();
    await page.getByTestId("lookup-dictionary").waitFor();
    await shot("lookup-miss");
    await page.getByRole("button", { name: "加入词库" }).click();
    await page.getByTestId("lookup-result").getByText("已在词库").waitFor();
    assert.equal(
      (await server.invoke("lookupWord", "serendipity")).in_vocab,
      true,
    );

    await open("/lookup?word=apple");
    await page.getByTestId("lookup-result").getByText("已在词库").waitFor();
    await page.getByText("Cambridge词典").waitFor();
  });

  it("shows a large answer about as fast as an empty one", async () => {
    const rows = (n) =>
      Array.from({ length: n }, (_, i) => ({
        id: i + 1,
        english: `word${i}`,
        chinese: "词",
        level: "cet4",
        is_learned: i % 2,
      }));
    const timeTo = async (answer) => {
      await page.route("**/api/invoke", async (route) => {
        const body = route.request().postDataJSON();
        if (body.key !== "words") return route.continue();
        await route.fulfill({
          contentType: "application/json",
          body: JSON.stringify({ ok: true, result: answer }),
        });
      });
      await page.addInitScript(() => {
        const original = window.fetch;
        window.fetch = async (input, init) => {
          const response = await original(input, init);
          if (
            typeof init?.body === "string" &&
            init.body.includes('"key":"words"')
          ) {
            // The call has returned when its answer is parsed.
            const parse = response.json.bind(response);
            response.json = async () => {
              const value = await parse();
              window.__answered ??= performance.now();
              return value;
            };
          }
          return response;
        };
        new MutationObserver(() => {
          if (window.__shown || !window.__answered) return;
          if (
            document.querySelector(
              '[data-testid="words-list"] li, [data-testid="words-empty"]',
            )
          )
            window.__shown = performance.now();
        }).observe(document, { childList: true, subtree: true });
      });
      await open("/words");
      await page.waitForFunction(() => window.__shown);
      const ms = await page.evaluate(() => window.__shown - window.__answered);
      // Only the first rows are rendered, so the list does not grow with the answer.
      assert.ok(
        (await page.getByTestId("words-list").locator("li").count()) <= 100,
      );
      await page.unroute("**/api/invoke");
      return ms;
    };
    const samples = async (answer) => {
      const out = [];
      for (let i = 0; i < 3; i++) out.push(await timeTo(answer));
      return out.sort((a, b) => a - b)[1];
    };
    // A library of 50 000 words answers a page of 50 rows with the default sort and at most
    // 9999 rows with any other.
    const empty = await samples([]);
    const page50 = await samples(rows(50));
    const large = await samples(rows(9999));
    console.log(
      `library list after the answer: empty ${empty.toFixed(1)} ms, 50 rows ${page50.toFixed(1)} ms (ratio ${(page50 / Math.max(empty, 1)).toFixed(2)}), 9999 rows ${large.toFixed(1)} ms (ratio ${(large / Math.max(empty, 1)).toFixed(2)})`,
    );
    // Only the first rows are rendered, so the list never grows with the answer.
    assert.equal(
      await page.getByTestId("words-list").locator("li").count(),
      100,
    );
  });
});
