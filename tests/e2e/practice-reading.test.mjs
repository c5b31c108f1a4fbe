// Reading and conversation practice against the real core: a passage answered to its result,
// the new words of a pasted text imported into the library, a dialogue followed by three chat
// messages. Screenshots go to build/e2e-screens.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import { screenshot, startBrowser, startServer, tempDir } from "./harness.mjs";

describe("reading and conversation practice", () => {
  let dataDir, server, browser, page;

  const shot = (name) => screenshot(page, name, { fullPage: true });

  before(async () => {
    dataDir = tempDir("practice-reading");
    server = await startServer({ dataDir });
    browser = await startBrowser();
    page = await browser.page();
    await page.goto(server.launchUrl);
    await server.kvPut("pwa_install_dismissed", "true");
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  it("a passage is answered to its result and can be redone", async () => {
    await page.goto(server.base + "/ai-reading");
    await page.getByRole("radio", { name: "六级" }).click();
    await page.getByRole("button", { name: "生成阅读文章" }).click();
    await page.getByTestId("passage-content").waitFor();
    const questions = await page.locator("fieldset").count();
    assert.ok(questions >= 1);
    const submit = page.getByTestId("submit-answers");
    assert.equal(await submit.isDisabled(), true);
    for (let q = 0; q < questions; q++)
      await page.getByTestId(`option-${q}-0`).click();
    assert.equal(
      await submit.innerText(),
      `提交答案 (${questions}/${questions})`,
    );
    await shot("ai-reading");
    await submit.click();
    const result = await page.getByTestId("reading-result").innerText();
    assert.match(result, new RegExp(`\\d/${questions}`));
    assert.match(result, /全对！|不错！|再读一遍文章试试/);
    assert.equal(await page.getByTestId("option-0-0").isDisabled(), true);
    await shot("ai-reading-result");
    await page.getByRole("button", { name: "重做" }).click();
    assert.equal(await page.getByTestId("submit-answers").isDisabled(), true);
  });

  it("a pasted text's new words go into the library", async () => {
    await server.invoke("addWord", { english: "harbor", chinese: "港口" });
    await page.goto(server.base + "/reading");
    await page.getByText("准备好了吗？").waitFor();
    await page
      .getByLabel("粘贴英文文章")
      .fill(
        "The harbor lights shine. Lanterns and lights over the quiet harbor; lanterns glow.",
      );
    await page.getByRole("button", { name: "提取生词" }).click();
    await page.getByTestId("reading-result").waitFor();
    const rows = await page.getByTestId("extracted-word").allInnerTexts();
    assert.equal(rows.length, 6);
    assert.match(rows[0], /harbor/);
    assert.match(rows[0], /已在词库/);
    await shot("reading-result");
    await page.getByRole("button", { name: "将 6 个生词导入Lexiwell" }).click();
    await page.getByText("已导入 5 个生词").waitFor();
    await page.getByText("准备好了吗？").waitFor();
    const library = await server.invoke("words", "", "reading", 1, "default");
    assert.deepEqual(library.map((w) => w.english).sort(), [
      "glow",
      "lanterns",
      "lights",
      "quiet",
      "shine",
    ]);
  });

  it("a dialogue is shown and three chat messages are answered", async () => {
    await page.goto(server.base + "/conversation");
    // The topics are one radio group: Tab reaches the chosen one, the arrows move the choice.
    await page.getByRole("radio", { name: "日常生活" }).focus();
    await page.keyboard.press("ArrowRight");
    assert.equal(
      await page
        .getByRole("radio", { name: "旅行" })
        .getAttribute("aria-checked"),
      "true",
    );
    assert.equal(
      await page.evaluate(() => document.activeElement?.textContent),
      "旅行",
    );
    await page.getByRole("button", { name: "开始对话" }).click();
    await page.getByTestId("chat").waitFor();
    assert.equal(await page.getByTestId("partner-message").count(), 1);
    const field = page.getByPlaceholder("输入你的回答（英文）...");
    const messages = [
      "Hello!",
      "I went to Paris last summer.",
      "The food there was delicious.",
    ];
    for (const [i, message] of messages.entries()) {
      await field.fill(message);
      await field.press("Enter");
      await page
        .getByTestId("partner-message")
        .nth(i + 1)
        .waitFor();
    }
    const replies = await page.getByTestId("partner-message").allInnerTexts();
    assert.equal(replies.length, 4);
    for (const reply of replies.slice(1))
      assert.ok(reply.replace("朗读", "").trim().length > 0);
    assert.deepEqual(
      await page.getByTestId("user-message").allInnerTexts(),
      messages,
    );
    await shot("conversation");
  });

  it("the home shortcut reaches the new-words screen", async () => {
    await page.goto(server.base + "/");
    await page.getByText("文章学词").click();
    await page.waitForURL(/\/reading$/);
    await page.getByText("读文章学生词").waitFor();
    assert.deepEqual(browser.problems, []);
  });
});
