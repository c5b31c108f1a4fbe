// The frame: theme, navigation bar and its editor, placeholder screens, the web-application
// parts of browser mode and the page policy.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import {
  eventually,
  settled,
  startBrowser,
  startServer,
  tempDir,
} from "./harness.mjs";

describe("frame", () => {
  let dataDir, server, browser, page;

  before(async () => {
    dataDir = tempDir("frame");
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

  const navLabels = () =>
    page.locator('nav[aria-label="主导航"] a').allInnerTexts();

  it("loads with the document frame and drops the token from the address", async () => {
    assert.equal(await page.getAttribute("html", "lang"), "zh-CN");
    assert.equal(await page.title(), "Lexiwell");
    assert.equal(new URL(page.url()).search, "");
    assert.deepEqual(await navLabels(), [
      "首页",
      "学习",
      "复习",
      "词库",
      "进度",
      "设置",
    ]);
    assert.equal(
      await page.locator('nav a[aria-current="page"]').innerText(),
      "首页",
    );
  });

  it("shows a built screen inside the frame with its entry marked", async () => {
    await page.goto(server.base + "/settings");
    await page.getByRole("tab", { name: "工具" }).waitFor();
    const current = page.locator('nav a[aria-current="page"]');
    assert.deepEqual(await current.allInnerTexts(), ["设置"]);
  });

  it("keeps the theme across a reload, and ignores an unknown stored theme", async () => {
    await page.goto(server.base + "/settings");
    await page.getByRole("tab", { name: "工具" }).click();
    await page.getByRole("button", { name: /切换到夜间模式/ }).click();
    await page.waitForFunction(() =>
      document.documentElement.classList.contains("dark"),
    );
    assert.equal(await server.kvGet("theme"), "dark");
    await page.reload();
    await page.getByRole("tab", { name: "工具" }).click();
    await page.getByRole("button", { name: /切换到日间模式/ }).waitFor();
    assert.ok(
      await page.evaluate(() =>
        document.documentElement.classList.contains("dark"),
      ),
    );

    await server.kvPut("theme", "blue");
    await page.reload();
    await page.getByRole("tab", { name: "工具" }).click();
    await page.getByRole("button", { name: /切换到夜间模式/ }).waitFor();
    assert.ok(
      !(await page.evaluate(() =>
        document.documentElement.classList.contains("dark"),
      )),
    );
  });

  it("hides a navigation item at once, and keeps settings when all others are hidden", async () => {
    await page.goto(server.base + "/settings/about");
    const box = (label) => page.getByRole("checkbox", { name: label });
    await box("词库").uncheck();
    await page.waitForFunction(
      () =>
        ![...document.querySelectorAll("nav a")].some(
          (a) => a.textContent === "词库",
        ),
    );
    assert.deepEqual(JSON.parse(await server.kvGet("vocab_nav_hidden")), [
      "/words",
    ]);
    await page.reload();
    await box("学习").waitFor();
    assert.deepEqual(await navLabels(), [
      "首页",
      "学习",
      "复习",
      "进度",
      "设置",
    ]);
    assert.equal(await box("词库").isChecked(), false);

    for (const label of ["首页", "学习", "复习", "进度"])
      await box(label).uncheck();
    await page.waitForFunction(
      () => document.querySelectorAll("nav a").length === 1,
    );
    assert.deepEqual(await navLabels(), ["设置"]);

    await server.kvPut("vocab_nav_hidden", "[");
    await page.reload();
    await page.waitForFunction(
      () => document.querySelectorAll("nav a").length === 6,
    );
  });

  it("registers the offline cache and the application description in browser mode", async () => {
    const sw = await startBrowser({ serviceWorkers: "allow" });
    try {
      const p = await sw.page();
      await p.goto(server.launchUrl);
      const scope = await p.evaluate(
        async () => (await navigator.serviceWorker.ready).scope,
      );
      assert.equal(scope, server.base + "/");
      assert.equal(
        await p.getAttribute('link[rel="manifest"]', "href"),
        "/manifest.webmanifest",
      );
      const manifest = await (
        await fetch(server.base + "/manifest.webmanifest")
      ).json();
      assert.equal(manifest.start_url, "/");
      assert.equal(manifest.shortcuts.length, 3);
      // Chromium may offer to install the application; closing the card is remembered.
      const card = p.getByText("安装Lexiwell");
      const offered = await card.waitFor({ timeout: 5000 }).then(
        () => true,
        () => false,
      );
      if (offered) {
        await p.getByRole("button", { name: "关闭安装提示" }).click();
        await card.waitFor({ state: "detached" });
        // The card goes at once; its write to the store may land a moment later.
        await eventually(async () =>
          assert.equal(await server.kvGet("pwa_install_dismissed"), "true"),
        );
        // After a reload the card could only come back once Chromium offers again and the page
        // has read the stored dismissal: wait for both, then look.
        await p.addInitScript(() =>
          addEventListener("beforeinstallprompt", () => {
            window.__installOffered = true;
          }),
        );
        await p.reload();
        await p.locator("nav").waitFor();
        await p
          .waitForFunction(() => window.__installOffered, null, {
            timeout: 5000,
          })
          .catch(() => {}); // not offered again: the card cannot come back
        await settled(p);
        assert.equal(await card.count(), 0);
      }
      assert.deepEqual(sw.problems, []);
    } finally {
      await sw.close();
    }
  });

  it("runs under the page policy without violations", () => {
    assert.deepEqual(browser.problems, []);
  });
});
