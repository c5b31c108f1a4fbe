// Progress, report and analysis screens against a made history: 60 words first reviewed on
// day 0, half of them recalled 3 days later, the other half forgotten 10 days later, and a few
// first reviews in between, so that the analysis has known answers. Screenshots of the three
// screens in both themes go to build/e2e-screens.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import {
  screenshot,
  settled,
  startBrowser,
  startServer,
  tempDir,
} from "./harness.mjs";

const DAY = 86_400_000;
const START = Date.parse("2026-03-01T02:00:00Z");
const at = (day) => new Date(START + day * DAY).toISOString();
const LAST_DAY = 10;

describe("progress, report and analysis", () => {
  let dataDir, server, browser, page;

  const open = async (path) => {
    await page.goto(server.base + path);
  };
  const shot = (name) =>
    screenshot(page, name, { fullPage: true, settle: 300 });
  const restart = async (day) => {
    await server?.stop();
    server = await startServer({ dataDir, now: at(day) });
  };
  // One answer after the other, so that the log keeps the order of the list.
  const review = async (ids, category) => {
    for (const id of ids) await server.invoke("mmsReview", id, category);
  };

  before(async () => {
    dataDir = tempDir("progress");
    await restart(0);
    const ids = [];
    for (let i = 0; i < 65; i++) {
      const answer = await server.invoke("addWord", {
        english: `word${i}`,
        chinese: `词${i}`,
        level: "cet4",
      });
      ids.push(answer.id);
    }
    await review(ids.slice(0, 60), "familiar");
    await restart(3);
    await review(ids.slice(0, 30), "well_familiar");
    for (let day = 4; day <= 8; day++) {
      await restart(day);
      await review([ids[56 + day]], "familiar");
    }
    await restart(LAST_DAY);
    await review(ids.slice(30, 60), "forget");
    // The install offer would cover the screens in the screenshots.
    await server.kvPut("pwa_install_dismissed", "true");

    browser = await startBrowser();
    page = await browser.page();
    await page.clock.setFixedTime(new Date(at(LAST_DAY)));
    await page.goto(server.launchUrl);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (dataDir) rmSync(dataDir, { recursive: true, force: true });
  });

  it("the navigation item opens the progress screen with the calendar bars", async () => {
    await page.getByRole("link", { name: "进度" }).first().click();
    await page.getByTestId("progress").waitFor();
    await page.getByRole("tab", { name: "日历" }).click();
    const calendar = page.getByTestId("calendar");
    await calendar.waitFor();
    assert.match(await calendar.innerText(), /学习 8 天 · 连续 1 天/);
    assert.equal(await page.getByTestId("calendar-bar").count(), 8);
    // The strip opens at today's end.
    const strip = await page
      .getByTestId("calendar-scroll")
      .evaluate((e) => [e.scrollLeft + e.clientWidth, e.scrollWidth]);
    assert.ok(strip[0] >= strip[1] - 1, `calendar scrolled to ${strip}`);
    const today = page.locator(
      `[data-date="${at(LAST_DAY).slice(0, 10)}"] rect title`,
    );
    assert.equal(
      await today.textContent(),
      `${at(LAST_DAY).slice(0, 10)}: 30 词`,
    );

    await page.getByRole("tab", { name: "日报" }).click();
    await page.getByRole("button", { name: "生成今日报告" }).click();
    const report = page.getByTestId("report-text");
    await report.waitFor();
    assert.match(await report.innerText(), /今日学习概览/);
    assert.match(await report.innerText(), /复习单词 \| \*\*30\*\* 个/);
  });

  it("the report's plan can be ticked, and the mark survives a reload", async () => {
    await open("/report");
    const quiz = page.locator('[data-plan="quiz"]');
    await quiz.waitFor();
    await quiz.getByRole("button", { name: "完成", exact: true }).click();
    await quiz.getByTestId("plan-status").waitFor();
    assert.equal(await quiz.getByTestId("plan-status").innerText(), "已完成");
    assert.ok(await quiz.getByRole("button", { name: "撤销" }).isVisible());

    await page.reload();
    await page
      .locator('[data-plan="quiz"]')
      .getByTestId("plan-status")
      .waitFor();
    assert.equal(
      await page
        .locator('[data-plan="quiz"]')
        .getByTestId("plan-status")
        .innerText(),
      "已完成",
    );
    assert.equal(
      JSON.parse(await server.kvGet("vocab_daily_plan_state")).items.quiz,
      "completed",
    );
  });

  it("the analysis panels show the made history's numbers", async () => {
    await open("/analysis");
    const curve = page.getByTestId("curve-points");
    await curve.waitFor();
    const points = await curve.innerText();
    assert.match(points, /3天\s*100% \/ 62%/);
    assert.match(points, /10-13天\s*0% \/ 29%/);
    assert.equal(await page.getByTestId("tile-days").innerText(), "8");
    assert.equal(await page.getByTestId("tile-retention").innerText(), "50%");

    await page.getByRole("tab", { name: "复习压力" }).click();
    await page.getByTestId("forecast-card").waitFor();
    assert.equal(await page.getByTestId("forecast-bar").count(), 30);
    assert.ok(
      (await page.getByTestId("forecast-advice").innerText()).length > 0,
    );

    await page.getByRole("tab", { name: "词库掌握" }).click();
    assert.match(
      await page.getByTestId("mastery-card").innerText(),
      /CET-4 四级/,
    );

    await page.getByRole("tab", { name: "趋势预测" }).click();
    assert.equal(await page.getByTestId("trend-rows").locator("li").count(), 7);
  });

  it("the home links reach the report and the analysis", async () => {
    await open("/");
    await page.getByTestId("home").waitFor();
    await page.getByText("今日建议", { exact: true }).click();
    await page.getByTestId("report").waitFor();
    await open("/");
    await page.getByTestId("home").waitFor();
    await page.getByText("学习分析", { exact: true }).click();
    await page.getByTestId("analysis").waitFor();
  });

  it("nothing overflows at 360 pixels, in both themes", async () => {
    for (const [width, scheme] of [
      [420, "light"],
      [420, "dark"],
      [360, "light"],
      [360, "dark"],
    ]) {
      await page.setViewportSize({ width, height: 760 });
      await server.kvPut("theme", scheme);
      for (const [path, tab] of [
        ["/progress", "日历"],
        ["/report", null],
        ["/analysis", "记忆保持"],
        ["/analysis", "复习压力"],
        ["/analysis", "趋势预测"],
      ]) {
        await open(path);
        await page.locator("main > *").first().waitFor();
        if (tab) await page.getByRole("tab", { name: tab }).click();
        await settled(page);
        const scrollWidth = await page.evaluate(
          () => document.documentElement.scrollWidth,
        );
        assert.ok(
          scrollWidth <= width,
          `${path} ${tab ?? ""} (${scheme}) is ${scrollWidth} px wide`,
        );
        await shot(
          `${path.slice(1)}${tab ? "-" + tab : ""}-${width}-${scheme}`,
        );
      }
    }
    await page.setViewportSize({ width: 420, height: 760 });
    await server.kvPut("theme", "light");
  });
});
