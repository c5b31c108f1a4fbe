// The walkman in the browser: a word list plays through its steps in order, dictation waits
// its gap, the sleep timer stops playback, and Space pauses. Speech comes from a stand-in
// synthesiser inside the page that takes a fixed time per utterance and logs what it says.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import { addWords, startBrowser, startServer, tempDir } from "./harness.mjs";

const SPEECH_MS = 200;

// Installed before the page's scripts: one English and one Chinese voice, each utterance ends
// SPEECH_MS after it starts; the log holds [time, text, lang] per utterance and the card's turns.
function fakeSpeech(speechMs) {
  // The engine's own clock: not stretched when the page's timers are.
  const setTimer = window.__unthrottledSetTimeout ?? setTimeout;
  const clearTimer = window.__unthrottledClearTimeout ?? clearTimeout;
  const log = [];
  window.__speechLog = log;
  let current = null;
  let timer = null;
  const queue = [];
  const next = () => {
    if (current || !queue.length) return;
    current = queue.shift();
    log.push([performance.now(), current.text, current.lang]);
    timer = setTimer(() => {
      const done = current;
      current = null;
      done.onend?.();
      next();
    }, speechMs);
  };
  const voices = [
    {
      name: "Fake English",
      lang: "en-US",
      default: true,
      localService: true,
      voiceURI: "en",
    },
    {
      name: "Fake Chinese",
      lang: "zh-CN",
      default: false,
      localService: true,
      voiceURI: "zh",
    },
  ];
  const synth = {
    getVoices: () => voices,
    speak(u) {
      queue.push(u);
      next();
    },
    cancel() {
      queue.length = 0;
      clearTimer(timer);
      current = null;
    },
    addEventListener() {},
    removeEventListener() {},
  };
  Object.defineProperty(window, "speechSynthesis", {
    value: synth,
    configurable: true,
  });
  window.SpeechSynthesisUtterance = class {
    constructor(text) {
      this.text = text;
      this.lang = "";
      this.rate = 1;
    }
  };
  const seen = [];
  window.__cardLog = seen;
  new MutationObserver(() => {
    const card = document.querySelector('[data-testid="walkman-card"]');
    const pos = document.querySelector('[data-testid="walkman-position"]');
    if (!card || !pos) return;
    const state = `${pos.textContent} ${card.getAttribute("data-turned")}`;
    if (seen.at(-1)?.[1] !== state) seen.push([performance.now(), state]);
  }).observe(document, {
    subtree: true,
    childList: true,
    attributes: true,
    characterData: true,
  });
}

// Installed before fakeSpeech: the page's timeouts are stretched as a browser does in a hidden
// window, firing no sooner than a second and only on whole seconds. Workers keep exact time.
function throttlePageTimers() {
  const real = window.setTimeout.bind(window);
  window.__unthrottledSetTimeout = real;
  window.__unthrottledClearTimeout = window.clearTimeout.bind(window);
  window.setTimeout = (run, ms = 0, ...rest) => {
    const due = performance.now() + Math.max(1000, ms);
    const wait = Math.ceil(due / 1000) * 1000 - performance.now();
    return real(run, wait, ...rest);
  };
}

describe("walkman", () => {
  let dataDir;
  let server;
  let browser;

  before(async () => {
    dataDir = tempDir("walkman");
    server = await startServer({ dataDir });
    await addWords(server, [
      [
        "apple",
        "n. 苹果",
        { example_en: "An apple a day.", example_cn: "一天一个苹果。" },
      ],
      ["book", "n. 书"],
      ["cat", "n. 猫"],
    ]);
    browser = await startBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  async function open(page) {
    await page.goto(server.launchUrl);
    await page.getByText("首页").first().waitFor();
    await page.goto(server.base + "/walkman");
    await page.getByTestId("walkman-card").waitFor();
  }

  it("plays each word's steps in order and stops after the last; reports planned against measured step times", async () => {
    const page = await browser.context.newPage();
    await page.addInitScript(fakeSpeech, SPEECH_MS);
    await open(page);
    await page.getByText("展开设置 ▼").click();
    await page.getByTestId("repeats").selectOption("2");
    assert.equal(
      await page.getByTestId("walkman-position").innerText(),
      "1 / 3",
    );
    await page.getByTestId("play").dispatchEvent("click");
    await page.getByText("朗读中 (1x)").waitFor();
    await page.waitForFunction(
      () => !document.body.innerText.includes("朗读中"),
      null,
      { timeout: 15000 },
    );
    const said = await page.evaluate(() =>
      window.__speechLog.map(([, text]) => text),
    );
    assert.deepEqual(said.slice(-7), [
      "apple",
      "apple",
      "An apple a day.",
      "book",
      "book",
      "cat",
      "cat",
    ]);
    assert.equal(
      await page.getByTestId("walkman-position").innerText(),
      "3 / 3",
    );
    // Step times: apple = 3 utterances; book and cat = 2 utterances + 800 ms.
    const cards = await page.evaluate(() => window.__cardLog);
    const starts = ["1 / 3 false", "2 / 3 false", "3 / 3 false"].map(
      (s) => cards.find(([, v]) => v === s)?.[0],
    );
    const stop = cards.at(-1)[0];
    const measured = [
      starts[1] - starts[0],
      starts[2] - starts[1],
      stop - starts[2],
    ];
    const planned = [3 * SPEECH_MS, 2 * SPEECH_MS + 800, 2 * SPEECH_MS + 800];
    console.log(
      `walkman step times, planned ${planned.join("/")} ms, measured ${measured.map(Math.round).join("/")} ms`,
    );
    for (let i = 0; i < 3; i++)
      assert.ok(measured[i] >= planned[i] - 20, `step ${i} ended early`);
    await page.close();
  });

  it("dictation shows the card after half a second and moves on after the gap", async () => {
    const page = await browser.context.newPage();
    await page.addInitScript(fakeSpeech, SPEECH_MS);
    await open(page);
    await page.getByRole("tab", { name: "听写" }).click();
    await page.getByText("展开设置 ▼").click();
    await page.getByTestId("gap").selectOption("2");
    await page.getByTestId("play").dispatchEvent("click");
    await page.getByText("听写中...").waitFor();
    await page.waitForFunction(
      () => window.__cardLog.some(([, s]) => s === "2 / 3 false"),
      null,
      { timeout: 10000 },
    );
    const cards = await page.evaluate(() => window.__cardLog);
    const spoken = await page.evaluate(() => window.__speechLog[0][0]);
    const at = (s) => cards.find(([, v]) => v === s)[0] - (spoken + SPEECH_MS);
    console.log(
      `dictation, planned turn 500 ms and next 2500 ms, measured ${Math.round(at("1 / 3 true"))} and ${Math.round(at("2 / 3 false"))} ms`,
    );
    assert.ok(at("1 / 3 true") >= 480 && at("2 / 3 false") >= 2480);
    // Space pauses.
    await page.locator("body").press(" ");
    await page.waitForFunction(
      () => !document.body.innerText.includes("听写中"),
    );
    await page.close();
  });

  it("keeps its step times while the page's timers are stretched as in a hidden window", async () => {
    const cases = [
      // tab, mode, planned wait after a word's last utterance (no example: 800 ms pause)
      ["普通", "normal", 800],
      ["听写", "dictation", 2500],
    ];
    for (const [tab, mode, planned] of cases) {
      const page = await browser.context.newPage();
      await page.addInitScript(throttlePageTimers);
      await page.addInitScript(fakeSpeech, SPEECH_MS);
      await open(page);
      if (mode === "dictation") {
        await page.getByRole("tab", { name: tab }).click();
        await page.getByText("展开设置 ▼").click();
        await page.getByTestId("gap").selectOption("2");
      }
      await page.getByTestId("play").dispatchEvent("click");
      await page.waitForFunction(
        () => window.__speechLog.some(([, t]) => t === "cat"),
        null,
        { timeout: 15000 },
      );
      // From the end of the last "book" (a word without example) to the start of "cat".
      const measured = await page.evaluate((speechMs) => {
        const log = window.__speechLog;
        const book = log.findLast(([, t]) => t === "book")[0] + speechMs;
        return log.find(([, t]) => t === "cat")[0] - book;
      }, SPEECH_MS);
      console.log(
        `${mode} with stretched page timers: planned ${planned} ms, measured ${Math.round(measured)} ms`,
      );
      assert.ok(
        measured >= planned - 20 && measured < planned + 200,
        `${mode}: ${measured} ms`,
      );
      await page.close();
    }
  });

  it("the sleep timer stops playback five minutes after play, on a fake clock", async () => {
    const longDir = tempDir("walkman-long");
    const long = await startServer({ dataDir: longDir });
    const page = await browser.context.newPage();
    try {
      // Forty words with a 10 s gap take about seven minutes.
      await addWords(
        long,
        Array.from({ length: 40 }, (_, i) => [`word${i}`, `词${i}`]),
      );
      await page.clock.install();
      await page.addInitScript(fakeSpeech, SPEECH_MS);
      await page.goto(long.launchUrl);
      await page.getByText("首页").first().waitFor();
      await page.goto(long.base + "/walkman");
      await page.getByTestId("walkman-card").waitFor();
      await page.getByRole("tab", { name: "听写" }).click();
      await page.getByText("展开设置 ▼").click();
      await page.getByTestId("gap").selectOption("10");
      await page.getByTestId("sleep").selectOption("5");
      await page.getByTestId("play").dispatchEvent("click");
      await page.getByText("听写中...").waitFor();
      await page.clock.runFor(5 * 60_000 - 2_000);
      await page.getByText("已播放 4/5 分钟").waitFor();
      await page.clock.runFor(3_000);
      await page.waitForFunction(
        () => !document.body.innerText.includes("听写中"),
      );
      const position = await page.getByTestId("walkman-position").innerText();
      // Stopped by the timer in the middle of the list, about word 29 (10.7 s a word).
      const n = Number(position.split(" / ")[0]);
      assert.ok(n > 20 && n < 35, position);
      assert.equal(
        await page.getByTestId("walkman-card").getAttribute("data-turned"),
        "false",
      );
    } finally {
      await page.close();
      await long.stop();
      rmSync(longDir, { recursive: true, force: true });
    }
  });

  it("the settings screen links to the walkman, and an empty library says so", async () => {
    const emptyDir = tempDir("walkman-empty");
    const empty = await startServer({ dataDir: emptyDir });
    const page = await browser.context.newPage();
    try {
      await page.goto(empty.launchUrl);
      await page.getByText("首页").first().waitFor();
      await page.goto(empty.base + "/settings");
      await page.getByRole("tab", { name: "工具" }).click();
      await page.getByRole("link", { name: "随身听" }).click();
      await page.getByTestId("walkman-empty").waitFor();
      assert.equal(
        await page.getByTestId("walkman-empty").innerText(),
        "暂无单词",
      );
    } finally {
      await page.close();
      await empty.stop();
      rmSync(emptyDir, { recursive: true, force: true });
    }
  });
});
