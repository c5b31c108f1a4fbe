// "/settings": study and pronunciation parameters, shortcuts and theme, and under "关于" the
// version, the navigation editor, data management, health, automatic backups and the reset.
// "/settings/about": the version card and the navigation editor alone.
import { useEffect, useState } from "preact/hooks";
import type { ComponentChildren } from "preact";
import { invoke } from "../../lib/core";
import { useLoad } from "../../lib/load";
import type { AutoBackupSummary, FullSettings, LevelCount } from "../../lib/types";
import { BackButton, Link, Skeleton } from "../../components/ui";
import { ThemeSwitch } from "../../frame/theme";
import { NavEditor } from "../../frame/NavEditor";
import { VersionCard } from "./VersionCard";
import { AutoBackupCard, DataCard, HealthCard, ResetButton, restoreAuto } from "./DataCards";
import { rateOr, scopeLevels, SORTS, toggleLevel, wholeOr } from "./lib";
import { TabBar } from "../../components/tab-bar";

type Tab = "study" | "tools" | "about";
const TABS: readonly [Tab, string][] = [
  ["study", "学习"],
  ["tools", "工具"],
  ["about", "关于"],
];

/** The tab an address asks for ("?tab=about"), else the study tab. */
function tabOf(search: string): Tab {
  const asked = new URLSearchParams(search).get("tab");
  return TABS.find(([key]) => key === asked)?.[0] ?? "study";
}

const DEFAULTS: FullSettings = {
  daily_new_words: 20,
  daily_review_limit: 100,
  tts_enabled: true,
  tts_speed: 1,
  tts_accent: "US",
  auto_play_tts: false,
  auto_play_front: true,
  auto_play_back: false,
  auto_play_times: 1,
  theme: "light",
  ai_api_key: "",
  ai_model: "",
  show_english_def: false,
  word_sort: "default",
  study_level: "",
};

const TOOLS: readonly [string, string][] = [
  ["测验", "/quiz"],
  ["句子学习", "/sentence-learn"],
  ["完形填空", "/cloze"],
  ["错题本", "/wrong-words"],
  ["阅读", "/reading"],
  ["精读", "/ai-reading"],
  ["对话练习", "/conversation"],
  ["随身听", "/walkman"],
];

const FIELD =
  "w-28 rounded-xl border border-slate-300 bg-transparent px-3 py-1.5 text-right text-sm dark:border-slate-600 dark:bg-slate-900";

function Row({ label, hint, children }: { label: string; hint: string; children: ComponentChildren }) {
  return (
    <div class="flex items-center justify-between gap-3 py-2.5">
      <div class="min-w-0">
        <div class="text-sm font-medium">{label}</div>
        <div class="text-xs text-slate-500 dark:text-slate-400">{hint}</div>
      </div>
      <div class="shrink-0">{children}</div>
    </div>
  );
}

function Choice<T extends string | number | boolean>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: readonly [T, string][];
  onChange: (v: T) => void;
}) {
  return (
    <select
      aria-label={label}
      class={FIELD.replace("text-right", "text-left").replace("w-28", "max-w-[11rem]")}
      value={String(value)}
      onChange={(e) => {
        const picked = options.find(([v]) => String(v) === (e.currentTarget as HTMLSelectElement).value);
        if (picked) onChange(picked[0]);
      }}
    >
      {options.map(([v, text]) => (
        <option key={String(v)} value={String(v)}>
          {text}
        </option>
      ))}
    </select>
  );
}

function ChoiceRow<T extends string | number | boolean>({
  label,
  hint,
  ...choice
}: {
  label: string;
  hint: string;
  value: T;
  options: readonly [T, string][];
  onChange: (v: T) => void;
}) {
  return (
    <Row label={label} hint={hint}>
      <Choice label={label} {...choice} />
    </Row>
  );
}

function WholeNumberRow({
  label,
  hint,
  min,
  max,
  value,
  fallback,
  onChange,
}: {
  label: string;
  hint: string;
  min: number;
  max: number;
  value: number;
  fallback: number;
  onChange: (n: number) => void;
}) {
  return (
    <Row label={label} hint={hint}>
      <input
        type="number"
        min={min}
        max={max}
        class={FIELD}
        aria-label={label}
        value={value}
        onChange={(e) => onChange(wholeOr((e.currentTarget as HTMLInputElement).value, fallback))}
      />
    </Row>
  );
}

const ON_OFF: readonly [boolean, string][] = [
  [true, "开启"],
  [false, "关闭"],
];

function Footer() {
  return (
    <footer class="py-4 text-center text-xs text-slate-400">
      <div>Lexiwell · 每天一点，词汇自然生长</div>
      <div>间隔重复背单词应用</div>
    </footer>
  );
}

function StudyTab({
  s,
  change,
  levels,
}: {
  s: FullSettings;
  change: (patch: Partial<FullSettings>) => void;
  levels: LevelCount[];
}) {
  const scope = scopeLevels(s.study_level ?? "");
  const named = levels.filter((l): l is LevelCount & { level: string } => typeof l.level === "string" && !!l.level);
  return (
    <>
      <section class="card divide-y divide-slate-100 dark:divide-slate-800">
        <h2 class="pb-2 font-semibold">学习参数</h2>
        <WholeNumberRow
          label="每日新词数"
          hint="每次学习引入的新单词数量"
          min={1}
          max={999}
          value={s.daily_new_words ?? 20}
          onChange={(n) => change({ daily_new_words: n })}
          fallback={20}
        />
        <WholeNumberRow
          label="每日复习上限"
          hint="超过上限后不再安排复习"
          min={1}
          max={9999}
          value={s.daily_review_limit ?? 100}
          onChange={(n) => change({ daily_review_limit: n })}
          fallback={100}
        />
        <ChoiceRow
          label="英文释义"
          hint="翻卡后额外显示英文原版释义"
          value={!!s.show_english_def}
          options={ON_OFF}
          onChange={(v) => change({ show_english_def: v })}
        />
        <ChoiceRow
          label="词库排序"
          hint="词库页面单词的排列顺序"
          value={s.word_sort || "default"}
          options={SORTS}
          onChange={(v) => change({ word_sort: v })}
        />
        {named.length ? (
          <div class="py-2.5">
            <div class="text-sm font-medium">学习范围</div>
            <div class="mb-2 text-xs text-slate-500 dark:text-slate-400">只学习选中的词库；不选即为全部</div>
            <div class="flex flex-wrap gap-2" role="group" aria-label="学习范围">
              {named.map((l) => {
                const on = scope.includes(l.level);
                return (
                  <button
                    key={l.level}
                    type="button"
                    aria-pressed={on}
                    class={`badge px-3 py-1 text-sm ${on ? "bg-emerald-600 text-white dark:bg-emerald-500 dark:text-slate-950" : "bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-200"}`}
                    onClick={() => change({ study_level: toggleLevel(s.study_level ?? "", l.level) })}
                  >
                    {l.level} · {l.count}
                  </button>
                );
              })}
            </div>
          </div>
        ) : null}
      </section>
      <section class="card divide-y divide-slate-100 dark:divide-slate-800">
        <h2 class="pb-2 font-semibold">发音设置</h2>
        <ChoiceRow
          label="发音"
          hint="关闭后所有发音功能不可用"
          value={s.tts_enabled !== false}
          options={ON_OFF}
          onChange={(v) => change({ tts_enabled: v })}
        />
        {s.tts_enabled !== false ? (
          <>
            <ChoiceRow
              label="翻页前发音"
              hint="卡片正面时自动朗读"
              value={s.auto_play_front !== false}
              options={ON_OFF}
              onChange={(v) => change({ auto_play_front: v })}
            />
            <ChoiceRow
              label="翻页后发音"
              hint="翻到卡片背面时自动朗读"
              value={!!s.auto_play_back}
              options={ON_OFF}
              onChange={(v) => change({ auto_play_back: v })}
            />
            <ChoiceRow
              label="重复次数"
              hint="每次翻页最多朗读次数"
              value={Math.min(5, Math.max(1, Math.trunc(s.auto_play_times || 1)))}
              options={[1, 2, 3, 4, 5].map((n) => [n, `${n} 次`] as [number, string])}
              onChange={(v) => change({ auto_play_times: v })}
            />
            <Row label="语速" hint="朗读速度倍率">
              <span class="flex items-center gap-1">
                <input
                  type="number"
                  min={0.1}
                  max={3}
                  step={0.1}
                  class={FIELD.replace("w-28", "w-20")}
                  aria-label="语速"
                  value={s.tts_speed ?? 1}
                  onChange={(e) => change({ tts_speed: rateOr((e.currentTarget as HTMLInputElement).value) })}
                />
                x
              </span>
            </Row>
            <ChoiceRow
              label="口音"
              hint="美式 / 英式发音"
              value={s.tts_accent === "UK" ? "UK" : "US"}
              options={[
                ["US", "美式"],
                ["UK", "英式"],
              ]}
              onChange={(v) => change({ tts_accent: v })}
            />
          </>
        ) : null}
      </section>
    </>
  );
}

export function Settings() {
  const [tab, setTab] = useState<Tab>(() => tabOf(location.search));
  const [settings, setSettings] = useState<FullSettings | null>(null);
  const [backups, setBackups] = useState<AutoBackupSummary[]>([]);
  const loaded = useLoad(
    () => invoke("getFullSettings"),
    [],
    (s) => setSettings({ ...DEFAULTS, ...s }),
  );
  const levels = useLoad(() => invoke("progressLevels"), []).data ?? [];
  useEffect(() => {
    invoke("listAutoBackups")
      .then((r) => setBackups(Array.isArray(r.backups) ? r.backups : []))
      .catch(() => {});
  }, []);

  const change = (patch: Partial<FullSettings>) => {
    const next = { ...(settings ?? DEFAULTS), ...patch };
    setSettings(next);
    invoke("updateFullSettings", next).catch(() => {});
  };

  if (loaded.loading)
    return (
      <div class="flex flex-col gap-4" data-testid="settings-loading">
        <Skeleton class="h-64" />
      </div>
    );
  const s = settings ?? DEFAULTS;
  return (
    <div class="flex flex-col gap-4" data-testid="settings">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">设置</h1>
      </header>
      {loaded.error ? (
        <div class="rounded-xl bg-amber-50 px-3 py-2 text-sm text-amber-800 dark:bg-amber-500/10 dark:text-amber-300">
          设置读取失败，以下显示默认值
        </div>
      ) : null}
      <TabBar label="设置分类" tabs={TABS.map(([key, label]) => ({ key, label }))} value={tab} onChange={setTab} />
      {tab === "study" ? <StudyTab s={s} change={change} levels={levels} /> : null}
      {tab === "tools" ? (
        <>
          <section class="card">
            <h2 class="mb-3 font-semibold">学习工具</h2>
            <div class="grid grid-cols-2 gap-2">
              {TOOLS.map(([label, href]) => (
                <Link
                  key={href}
                  href={href}
                  class="rounded-xl bg-slate-50 px-3 py-3 text-center text-sm font-medium hover:bg-slate-100 dark:bg-slate-800 dark:hover:bg-slate-700"
                >
                  {label}
                </Link>
              ))}
            </div>
          </section>
          <ThemeSwitch />
        </>
      ) : null}
      {tab === "about" ? (
        <>
          <VersionCard />
          <NavEditor />
          <hr class="border-slate-200 dark:border-slate-800" />
          <DataCard />
          <HealthCard onRestoreLatest={backups[0] ? () => restoreAuto(backups[0].id) : undefined} />
          <AutoBackupCard backups={backups} onDeleted={(id) => setBackups((list) => list.filter((b) => b.id !== id))} />
          <ResetButton />
          <Footer />
        </>
      ) : null}
    </div>
  );
}

export function AboutPage() {
  return (
    <div class="flex flex-col gap-4">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">关于</h1>
      </header>
      <NavEditor />
      <VersionCard />
      <Footer />
    </div>
  );
}
