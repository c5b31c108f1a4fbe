// The settings screen: study parameters, backups and restores, automatic backups, imports
// (pasted CSV, a GB 18030 file), exports saved as files, and the update check.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  addWords,
  eventually,
  settled,
  startBrowser,
  startServer,
  tempDir,
} from "./harness.mjs";

describe("settings", () => {
  let dataDir, server, browser, page;

  before(async () => {
    dataDir = tempDir("settings");
    server = await startServer({ dataDir });
    browser = await startBrowser();
    page = await browser.page();
    await page.goto(server.launchUrl);
    await addWords(server, [
      ["apple", "苹果"],
      ["pear", "梨"],
      ["plum", "李子"],
      ["fig", "无花果"],
    ]);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  const openTab = async (name) => {
    await page.goto(server.base + "/settings");
    await page.getByRole("tab", { name }).click();
  };
  const notice = (text) =>
    page.getByRole("status").filter({ hasText: text }).first().waitFor();

  it("stores the daily new words and the learn screen offers that many", async () => {
    await openTab("学习");
    const field = page.getByLabel("每日新词数");
    await field.fill("2");
    await field.press("Enter");
    await field.blur();
    await eventually(async () =>
      assert.equal((await server.invoke("getFullSettings")).daily_new_words, 2),
    );
    assert.equal((await server.invoke("newWords")).length, 2);
    await field.fill("0");
    await field.blur();
    await eventually(async () =>
      assert.equal(
        (await server.invoke("getFullSettings")).daily_new_words,
        20,
      ),
    );
  });

  it("backs up to a file, and restoring it undoes later changes", async () => {
    await openTab("关于");
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "备份数据库" }).click(),
    ]);
    assert.match(
      download.suggestedFilename(),
      /^vocab-backup-\d{4}-\d{2}-\d{2}\.json$/,
    );
    const file = join(dataDir, download.suggestedFilename());
    await download.saveAs(file);
    await notice("备份成功：4 个单词");

    await server.invoke("deleteWord", (await server.invoke("wordsAll"))[0].id);
    assert.equal((await server.invoke("wordsAll")).length, 3);
    await page.getByTestId("restore-file").setInputFiles(file);
    await notice("恢复成功：4 个单词");
    assert.equal((await server.invoke("wordsAll")).length, 4);
  });

  it("refuses a file that is not a backup with a clear message", async () => {
    await openTab("关于");
    const bad = join(dataDir, "bad.json");
    writeFileSync(
      bad,
      '{"kind":"vocab-db-backup","database_base64":"bm90IGEgZGF0YWJhc2U="}',
    );
    await page.getByTestId("restore-file").setInputFiles(bad);
    await notice("恢复失败，请选择 Lexiwell 备份 JSON");
    assert.equal((await server.invoke("wordsAll")).length, 4);
  });

  it("imports pasted CSV with a quoted comma, and a GB 18030 file", async () => {
    await openTab("关于");
    await page.getByText("粘贴导入", { exact: true }).click();
    await page
      .getByLabel("粘贴内容")
      .fill('english,chinese\nkiwi,"猕猴桃, 奇异果"');
    await page.getByRole("button", { name: "导入粘贴内容" }).click();
    await notice("粘贴导入完成：新增 1 个单词");
    const kiwi = (await server.invoke("wordsAll")).find(
      (w) => w.english === "kiwi",
    );
    assert.equal(kiwi.chinese, "猕猴桃, 奇异果");

    // "english,chinese\r\nmango,芒果\r\n" as a spreadsheet on Chinese Windows saves it.
    const gbk = Buffer.from([
      ...Buffer.from("english,chinese\r\nmango,"),
      0xc3,
      0xa2,
      0xb9,
      0xfb,
      ...Buffer.from("\r\n"),
    ]);
    const csv = join(dataDir, "gbk.csv");
    writeFileSync(csv, gbk);
    await page.getByTestId("import-csv").setInputFiles(csv);
    await notice("CSV 导入完成：新增 1 个单词");
    const mango = (await server.invoke("wordsAll")).find(
      (w) => w.english === "mango",
    );
    assert.equal(mango.chinese, "芒果");
  });

  it("restores an automatic backup", async () => {
    const { backups } = await server.invoke("listAutoBackups");
    assert.equal(backups[0].reason, "before_csv_import");
    await openTab("关于");
    const rows = page.getByTestId("auto-backups").getByRole("listitem");
    assert.equal(await rows.count(), backups.length);
    const reloaded = page.waitForEvent("load");
    await rows.first().getByRole("button", { name: "恢复" }).click();
    await notice("已从自动备份恢复：5 个单词");
    await reloaded;
    assert.ok(
      !(await server.invoke("wordsAll")).some((w) => w.english === "mango"),
    );
  });

  it("exports JSON as a file", async () => {
    await openTab("关于");
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "导出JSON" }).click(),
    ]);
    assert.match(
      download.suggestedFilename(),
      /^vocab-\d{4}-\d{2}-\d{2}\.json$/,
    );
    const file = join(dataDir, "export.json");
    await download.saveAs(file);
    const words = JSON.parse(readFileSync(file, "utf8"));
    assert.deepEqual(words.map((w) => w.english).sort(), [
      "apple",
      "fig",
      "kiwi",
      "pear",
      "plum",
    ]);
  });

  it("says the update check is not configured", async () => {
    // The tabs by keyboard: End reaches the last tab, the arrows wrap around.
    await page.goto(server.base + "/settings");
    await page.getByRole("tab", { name: "学习" }).focus();
    await page.keyboard.press("ArrowLeft");
    assert.equal(
      await page.getByRole("tab", { selected: true }).innerText(),
      "关于",
    );
    await page.keyboard.press("Home");
    await page.keyboard.press("End");
    assert.equal(
      await page.evaluate(() => document.activeElement?.textContent),
      "关于",
    );
    await page.getByRole("button", { name: "检查更新" }).click();
    await notice("检查更新失败（桌面端可用）：未配置更新地址");
    assert.match(
      await page.getByTestId("version").innerText(),
      /^v\d+\.\d+\.\d+$/,
    );
  });

  // Last: it stops the program, damages the stored database and starts it again.
  it("a damaged stored database: home says so and restores the newest automatic backup", async () => {
    const newest = (await server.invoke("listAutoBackups")).backups[0];
    await server.stop();
    execFileSync("sqlite3", [
      join(dataDir, "kv.sqlite3"),
      "UPDATE kv SET value = 'bm90IGEgZGF0YWJhc2U=' WHERE key = 'vocab_db'; DELETE FROM journal;",
    ]);
    server = await startServer({ dataDir });
    await page.goto(server.launchUrl);
    const damage = page.getByTestId("home-damage");
    await damage.waitFor();
    assert.match(await damage.innerText(), /vocab_db_damaged/);
    assert.equal((await server.invoke("wordsAll")).length, 0);
    const reloaded = page.waitForEvent("load");
    await damage.getByRole("button", { name: "恢复最近的自动备份" }).click();
    await notice("已从自动备份恢复");
    assert.equal((await server.invoke("wordsAll")).length, newest.word_count);
    await reloaded;
    await page.getByTestId("home").waitFor();
    await settled(page);
    assert.equal(await page.getByTestId("home-damage").count(), 0);
  });
});
