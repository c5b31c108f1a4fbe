// "/walkman": the learner's words read aloud hands-free, in normal or dictation mode, with a
// sleep timer. Only reads the library; nothing is recorded as learned or reviewed.
import type { ComponentChildren } from "preact";
import { useEffect, useMemo, useReducer, useRef, useState } from "preact/hooks";
import { ArrowLeftRight, ChevronLeft, ChevronRight, List, Pause, Play } from "lucide-preact";
import { invoke } from "../../lib/core";
import { formatMeaning, meaningSize } from "../../lib/format";
import { kv } from "../../lib/kv";
import * as speech from "../../lib/speech";
import { clearSteadyTimeout, setSteadyTimeout } from "../../lib/steady-timer";
import type { AllWordsRow, LevelCount } from "../../lib/types";
import { BackButton, Link, ProgressBar, Skeleton } from "../../components/ui";
import {
  elapsedLine,
  GAPS,
  levelChips,
  listArgs,
  ORDERS,
  parseOrder,
  Player,
  RATES,
  REPEATS,
  SLEEP_MINUTES,
  SORT_KEY,
  SPELL_RATES,
  type Mode,
  type Order,
  type PlayerSettings,
  type Source,
} from "./lib";
import { TabBar } from "../../components/tab-bar";

function useRender(): () => void {
  const [, bump] = useReducer((n: number, _: void) => n + 1, 0);
  return () => bump(undefined);
}

/** The page's voices, picked once: the preferred English one and the preferred Chinese one. */
function useVoices() {
  const voices = useRef<{ en?: string; zh?: string }>({});
  useEffect(() => {
    let live = true;
    void speech.voices().then((list) => {
      if (!live) return;
      voices.current = { en: speech.pickEnglishVoice(list), zh: speech.pickChineseVoice(list) };
    });
    return () => {
      live = false;
    };
  }, []);
  return voices;
}

function sameSource(a: Source, b: Source): boolean {
  return typeof a === "object" && typeof b === "object" ? a.level === b.level : a === b;
}

function Chip({ on, onClick, children }: { on: boolean; onClick: () => void; children: ComponentChildren }) {
  return (
    <button
      type="button"
      aria-pressed={on}
      onClick={onClick}
      class={`badge px-3 py-1 text-sm ${
        on
          ? "bg-emerald-600 text-white dark:bg-emerald-500 dark:text-slate-950"
          : "bg-slate-100 text-slate-700 hover:bg-slate-200 dark:bg-slate-800 dark:text-slate-200 dark:hover:bg-slate-700"
      }`}
    >
      {children}
    </button>
  );
}

function Select<T extends string | number>({
  label,
  value,
  options,
  show,
  onChange,
  testid,
}: {
  label: string;
  value: T;
  options: readonly T[];
  show: (v: T) => string;
  onChange: (v: T) => void;
  testid: string;
}) {
  return (
    <label class="flex items-center gap-1 text-sm">
      <span class="text-slate-600 dark:text-slate-300">{label}</span>
      <select
        data-testid={testid}
        class="rounded-lg border border-slate-300 bg-white px-2 py-1 dark:border-slate-600 dark:bg-slate-800"
        value={String(value)}
        onChange={(e) => {
          const text = (e.currentTarget as HTMLSelectElement).value;
          const picked = options.find((o) => String(o) === text);
          if (picked !== undefined) onChange(picked);
        }}
      >
        {options.map((o) => (
          <option key={String(o)} value={String(o)}>
            {show(o)}
          </option>
        ))}
      </select>
    </label>
  );
}

function Switch({ label, on, onChange }: { label: string; on: boolean; onChange: (on: boolean) => void }) {
  return (
    <label class="flex cursor-pointer items-center gap-1.5 text-sm">
      <input type="checkbox" class="h-4 w-4 accent-emerald-600" checked={on} onChange={() => onChange(!on)} />
      {label}
    </label>
  );
}

export function Walkman() {
  const render = useRender();
  const voices = useVoices();
  const player = useMemo(
    () =>
      new Player({
        speak(u, onEnd) {
          const voice = u.lang === "zh-CN" ? voices.current.zh : voices.current.en;
          speech.speak(u.text, { lang: u.lang, rate: u.rate, voice, queue: u.queue, onEnd });
        },
        cancelSpeech: () => speech.cancel(),
        // Steady timeouts: the waits keep their length while the window is hidden.
        setTimeout: (run, ms) => setSteadyTimeout(run, ms),
        clearTimeout: (h) => clearSteadyTimeout(h as number),
        now: () => Date.now(),
        changed: render,
      }),
    [],
  );
  const [settings, setSettings] = useState<PlayerSettings>(player.settings);
  const [source, setSource] = useState<Source>("all");
  const [order, setOrder] = useState<Order>("default");
  const [words, setWords] = useState<AllWordsRow[] | null>(null);
  const [levels, setLevels] = useState<LevelCount[]>([]);
  const [showSettings, setShowSettings] = useState(false);
  const [showList, setShowList] = useState(false);
  const [showMeaning, setShowMeaning] = useState(true);
  const loads = useRef(0);

  // Settings apply from the next word on: the player reads them when a word starts.
  const change = (patch: Partial<PlayerSettings>) => {
    const next = { ...settings, ...patch };
    player.settings = next;
    setSettings(next);
  };

  async function load(src: Source, ord: Order) {
    const mine = ++loads.current;
    setWords(null);
    let list: AllWordsRow[] = [];
    try {
      list = await invoke("wordsAll", ...listArgs(src, ord));
      // A level without words plays the whole library instead.
      if (typeof src === "object" && !list.length) list = await invoke("wordsAll", ...listArgs("all", ord));
    } catch {
      list = [];
    }
    if (mine !== loads.current) return;
    const usable = Array.isArray(list) ? list.filter((w) => w && typeof w.english === "string") : [];
    player.setWords(usable.map((w) => ({ english: w.english, chinese: w.chinese ?? "", example_en: w.example_en })));
    setWords(usable);
  }

  useEffect(() => {
    let live = true;
    invoke("progressLevels").then(
      (l) => live && setLevels(Array.isArray(l) ? l : []),
      () => live && setLevels([]),
    );
    // The order is the one setting kept between visits.
    void kv
      .read(SORT_KEY)
      .catch(() => null)
      .then((text) => {
        if (!live) return;
        const kept = parseOrder(text);
        setOrder(kept);
        void load("all", kept);
      });
    return () => {
      live = false;
      player.stop();
    };
  }, []);

  // The minute counter of the sleep timer moves while playing.
  useEffect(() => {
    if (!player.playing || !settings.sleepMinutes) return;
    const t = window.setInterval(render, 1000);
    return () => window.clearInterval(t);
  }, [player.playing, settings.sleepMinutes]);

  // Space and the media keys pause and resume, also while the window is in the background.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== " " || e.repeat || e.ctrlKey || e.altKey || e.metaKey) return;
      const target = e.target as HTMLElement | null;
      if (target && /^(INPUT|SELECT|TEXTAREA|BUTTON|A)$/.test(target.tagName)) return;
      e.preventDefault();
      player.toggle();
    };
    window.addEventListener("keydown", onKey);
    const session = typeof navigator !== "undefined" ? navigator.mediaSession : undefined;
    const actions: [MediaSessionAction, () => void][] = [
      ["play", () => player.play()],
      ["pause", () => player.stop()],
      ["stop", () => player.stop()],
      ["previoustrack", () => player.moveTo(player.index - 1)],
      ["nexttrack", () => player.moveTo(player.index + 1)],
    ];
    for (const [action, run] of actions) {
      try {
        session?.setActionHandler(action, run);
      } catch {
        // an action the platform does not know
      }
    }
    return () => {
      window.removeEventListener("keydown", onKey);
      for (const [action] of actions) {
        try {
          session?.setActionHandler(action, null);
        } catch {
          // as above
        }
      }
    };
  }, []);

  useEffect(() => {
    const session = typeof navigator !== "undefined" ? navigator.mediaSession : undefined;
    if (session) session.playbackState = player.playing ? "playing" : "paused";
  }, [player.playing]);

  const count = player.words.length;
  const word = words && words[player.index];
  const dictation = settings.mode === "dictation";
  const en = settings.direction === "en";

  const pickSource = (src: Source) => {
    player.stop();
    setSource(src);
    void load(src, order);
  };
  const pickOrder = (ord: Order) => {
    setOrder(ord);
    void kv.write(SORT_KEY, ord).catch(() => undefined);
    void load(source, ord);
  };
  const pickMode = (mode: Mode) => {
    player.stop();
    change({ mode });
  };

  let status = "";
  if (player.playing) {
    status = dictation ? (en ? "听写中..." : "中→英听写中...") : `朗读中 (${settings.rate}x)`;
  }

  return (
    <div class="flex flex-col gap-3" data-testid="walkman">
      <header class="flex items-center gap-2">
        <BackButton />
        <div class="min-w-0 flex-1">
          <h1 class="text-xl font-bold">随身听</h1>
          <div class="text-sm text-slate-500 dark:text-slate-400">利用碎片时间听单词</div>
        </div>
        <button
          type="button"
          title="单词列表"
          aria-label="单词列表"
          aria-expanded={showList}
          onClick={() => setShowList(!showList)}
          class="rounded-full p-2 text-slate-600 hover:bg-slate-200 dark:text-slate-300 dark:hover:bg-slate-800"
        >
          <List size={20} />
        </button>
      </header>

      <TabBar
        label="播放模式"
        tabs={[
          { key: "normal", label: "普通" },
          { key: "dictation", label: "听写" },
        ]}
        value={settings.mode}
        onChange={pickMode}
      />

      <button
        type="button"
        class="self-start text-sm text-emerald-700 dark:text-emerald-400"
        aria-expanded={showSettings}
        onClick={() => setShowSettings(!showSettings)}
      >
        {showSettings ? "收起设置 ▲" : "展开设置 ▼"}
      </button>

      {showSettings && (
        <div class="card flex flex-col gap-3" data-testid="walkman-settings">
          <div class="flex flex-wrap items-center gap-1.5">
            <span class="text-sm text-slate-600 dark:text-slate-300">来源：</span>
            {levelChips(levels).map((c) => (
              <Chip
                key={c.level}
                on={sameSource(source, { level: c.level })}
                onClick={() => pickSource({ level: c.level })}
              >
                {c.label}
              </Chip>
            ))}
            <Chip on={source === "all"} onClick={() => pickSource("all")}>
              全部
            </Chip>
            <Chip on={source === "learned"} onClick={() => pickSource("learned")}>
              已学
            </Chip>
          </div>
          <div class="flex flex-wrap items-center gap-x-4 gap-y-2">
            <Select
              testid="rate"
              label="倍速："
              value={settings.rate}
              options={RATES}
              show={(r) => `${r}x`}
              onChange={(rate) => change({ rate })}
            />
            <Select
              testid="repeats"
              label="重复："
              value={settings.repeats}
              options={REPEATS}
              show={(n) => `${n}次`}
              onChange={(repeats) => change({ repeats })}
            />
            {en && <Switch label="拼读" on={settings.spelling} onChange={(spelling) => change({ spelling })} />}
            {en && settings.spelling && (
              <Select
                testid="spell-rate"
                label="拼速："
                value={settings.spellRate}
                options={SPELL_RATES}
                show={(r) => `${r}x`}
                onChange={(spellRate) => change({ spellRate })}
              />
            )}
            <Switch label="释义" on={showMeaning} onChange={setShowMeaning} />
            {en && <Switch label="例句" on={settings.example} onChange={(example) => change({ example })} />}
            <Select
              testid="sleep"
              label="定时："
              value={settings.sleepMinutes}
              options={SLEEP_MINUTES}
              show={(n) => (n ? `${n}分钟` : "关闭")}
              onChange={(sleepMinutes) => change({ sleepMinutes })}
            />
            {dictation && (
              <Select
                testid="gap"
                label="间隔："
                value={settings.gap}
                options={GAPS}
                show={(n) => `${n}秒`}
                onChange={(gap) => change({ gap })}
              />
            )}
            <Select
              testid="order"
              label="排序："
              value={order}
              options={ORDERS.map((o) => o.value)}
              show={(v) => ORDERS.find((o) => o.value === v)?.label ?? v}
              onChange={pickOrder}
            />
            <button
              type="button"
              class="btn-outline py-1"
              onClick={() => {
                player.stop();
                change({ direction: en ? "zh" : "en" });
              }}
            >
              <ArrowLeftRight size={14} />
              {en ? "英→中" : "中→英"}
            </button>
          </div>
        </div>
      )}

      {showList && words && words.length > 0 && (
        <ul class="card flex max-h-72 flex-col overflow-y-auto p-1" data-testid="walkman-list">
          {words.map((w, i) => (
            <li key={w.id ?? i}>
              <button
                type="button"
                aria-current={i === player.index}
                onClick={() => {
                  player.moveTo(i);
                  setShowList(false);
                }}
                class={`flex w-full gap-3 rounded-lg px-3 py-1.5 text-left text-sm ${
                  i === player.index
                    ? "bg-emerald-100 dark:bg-emerald-500/20"
                    : "hover:bg-slate-100 dark:hover:bg-slate-800"
                }`}
              >
                <span class="font-medium">{w.english}</span>
                <span class="min-w-0 flex-1 truncate text-slate-500 dark:text-slate-400">{w.chinese}</span>
              </button>
            </li>
          ))}
        </ul>
      )}

      {words === null ? (
        <Skeleton class="h-60" />
      ) : !word ? (
        <div class="card py-10 text-center text-slate-500 dark:text-slate-400" data-testid="walkman-empty">
          暂无单词
        </div>
      ) : (
        <>
          <ProgressBar value={((player.index + 1) / count) * 100} label="进度" />
          <div
            data-testid="walkman-card"
            data-turned={player.turned ? "true" : "false"}
            class="card flex min-h-[220px] flex-col items-center justify-center gap-2 px-5 py-8 text-center shadow-sm"
          >
            {!player.turned ? (
              en ? (
                <>
                  <div class="text-4xl font-bold break-all">{word.english}</div>
                  {!dictation && word.phonetic && <div class="text-slate-500 dark:text-slate-400">{word.phonetic}</div>}
                </>
              ) : (
                <div class={`${meaningSize(word.chinese ?? "")} whitespace-pre-line`}>
                  {formatMeaning(word.chinese)}
                </div>
              )
            ) : (
              <>
                <div class="text-sm text-slate-500 dark:text-slate-400">{en ? word.english : word.chinese}</div>
                {!showMeaning ? (
                  <div class="text-slate-400">释义已隐藏</div>
                ) : en ? (
                  <div class={`${meaningSize(word.chinese ?? "")} whitespace-pre-line`}>
                    {formatMeaning(word.chinese)}
                  </div>
                ) : (
                  <div class={`${meaningSize(word.english)} font-bold`}>{word.english}</div>
                )}
                {en && word.example_en && (
                  <div class="mt-2 text-sm">
                    <div class="italic">"{word.example_en}"</div>
                    {word.example_cn && <div class="text-slate-500 dark:text-slate-400">{word.example_cn}</div>}
                  </div>
                )}
              </>
            )}
          </div>
          <div class="flex items-center justify-center gap-4">
            <button
              type="button"
              class="btn-secondary rounded-full p-3"
              aria-label="上一个"
              title="上一个"
              disabled={player.index === 0}
              onClick={() => player.moveTo(player.index - 1)}
            >
              <ChevronLeft size={22} />
            </button>
            <button
              type="button"
              class="btn-primary rounded-full p-4"
              data-testid="play"
              aria-label={player.playing ? "暂停" : "播放"}
              title={player.playing ? "暂停 (空格)" : "播放 (空格)"}
              onClick={() => player.toggle()}
            >
              {player.playing ? <Pause size={26} /> : <Play size={26} />}
            </button>
            <button
              type="button"
              class="btn-secondary rounded-full p-3"
              aria-label="下一个"
              title="下一个"
              disabled={player.index >= count - 1}
              onClick={() => player.moveTo(player.index + 1)}
            >
              <ChevronRight size={22} />
            </button>
          </div>
          <div
            class="flex flex-wrap justify-center gap-x-3 text-sm text-slate-500 dark:text-slate-400"
            data-testid="walkman-status"
          >
            {status && <span>{status}</span>}
            <span data-testid="walkman-position">
              {player.index + 1} / {count}
            </span>
            {player.playing && settings.sleepMinutes > 0 && (
              <span>{elapsedLine(player.startedAt, Date.now(), settings.sleepMinutes)}</span>
            )}
          </div>
          <Link
            href={`/sentence-practice?word=${encodeURIComponent(word.english)}`}
            class="self-center text-sm text-emerald-700 dark:text-emerald-400"
          >
            用这个词造句 · 跟读
          </Link>
        </>
      )}
    </div>
  );
}
