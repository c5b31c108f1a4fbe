// "/review": the due queue with six graded answers.
import { useEffect, useRef, useState } from "preact/hooks";
import { CircleCheckBig } from "lucide-preact";
import { invoke } from "../../lib/core";
import { navigate } from "../../lib/router";
import * as speech from "../../lib/speech";
import type { AchievementsData, DueWord } from "../../lib/types";
import { BackButton, DoneView, ProgressBar, Skeleton } from "../../components/ui";
import { DirectionButton, FlashCard, useCardKeys, type Direction } from "../../components/cards";
import { GRADES, intervalLine } from "./lib";
import { ReviewBack, ReviewFront, SpeakButton } from "./parts";

const LOOK = { outline: "btn-outline", secondary: "btn-secondary", primary: "btn-primary" } as const;
const NOTHING_DUE: [string, string][] = [
  ["学习新词", "/learn"],
  ["回首页", "/"],
];

export function Review() {
  const [entries, setEntries] = useState<DueWord[] | null>(null);
  const [pos, setPos] = useState(0);
  const [flipped, setFlipped] = useState(false);
  const [direction, setDirection] = useState<Direction>("en");
  const [autoPlay, setAutoPlay] = useState(false);
  const [busy, setBusy] = useState(false);
  const [earned, setEarned] = useState<AchievementsData | null>(null);
  const busyRef = useRef(false);
  const spoken = useRef(new Set<number>());

  useEffect(() => {
    let live = true;
    invoke("due").then(
      (list) => live && setEntries(Array.isArray(list) ? list : []),
      () => live && setEntries([]),
    );
    invoke("getSettings").then(
      (s) => live && setAutoPlay(s.auto_play_tts === true),
      () => {},
    );
    return () => {
      live = false;
      speech.cancel();
    };
  }, []);

  const entry = entries && pos < entries.length ? entries[pos] : null;
  const finished = !!entries && entries.length > 0 && pos >= entries.length;
  const say = (text: string) => speech.speak(text, { lang: "en-US", rate: 0.9 });

  useEffect(() => {
    if (!entry || !autoPlay || spoken.current.has(entry.id)) return;
    spoken.current.add(entry.id);
    say(entry.english);
  }, [entry?.id, pos, autoPlay]);

  useEffect(() => {
    if (!finished) return;
    let live = true;
    invoke("achievements").then(
      (data) => live && setEarned(data),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [finished]);

  const answer = async (grade: number) => {
    if (!entry || !flipped || busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    try {
      await invoke("review", entry.id, grade);
      setFlipped(false);
      setPos((p) => p + 1);
    } catch (e) {
      console.error("[review] answer failed:", e);
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  useCardKeys({
    active: !!entry,
    busy,
    onTurn: () => setFlipped(true),
    onDigit: (d) => {
      if (d <= 5) void answer(d);
    },
  });

  if (!entries) return <Skeleton class="h-80" />;
  if (!entry) {
    if (finished && earned) {
      const list = (earned.achievements ?? []).filter((a) => a.earned).slice(0, 3);
      return (
        <div class="card flex flex-col items-center gap-3 py-10 text-center" data-testid="review-finished">
          <CircleCheckBig size={48} class="text-emerald-500" />
          <div class="text-lg font-semibold">新成就解锁！</div>
          <div class="flex flex-col items-center gap-2">
            {list.map((a) => (
              <span
                key={a.id}
                class="badge bg-amber-100 px-3 py-1 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300"
              >
                {`${a.icon} ${a.name} — ${a.desc}`.trim()}
              </span>
            ))}
          </div>
          <div class="mt-2 flex gap-3">
            <button type="button" class="btn-primary" onClick={() => navigate("/learn")}>
              学习新词
            </button>
            <button type="button" class="btn-outline" onClick={() => navigate("/")}>
              回首页
            </button>
          </div>
        </div>
      );
    }
    return <DoneView testId="review-empty" lines={["暂无待复习单词", "去学些新词吧！"]} buttons={NOTHING_DUE} />;
  }

  const total = entries.length;
  const streak = entry.repetitions ?? 0;
  return (
    <div class="flex flex-col gap-4">
      <header class="flex items-center gap-2">
        <BackButton />
        <span data-testid="review-counter" class="text-sm text-slate-500 tabular-nums dark:text-slate-400">
          {pos + 1} / {total}
        </span>
        {streak > 0 ? (
          <span class="badge bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300">
            连续答对 {streak} 次
          </span>
        ) : null}
        <span class="ml-auto" />
        <DirectionButton
          onToggle={() => {
            setDirection((d) => (d === "en" ? "zh" : "en"));
            setFlipped(false);
          }}
        />
      </header>
      <ProgressBar value={(100 * pos) / total} label="复习进度" />
      <FlashCard
        flipped={flipped}
        onTurn={() => setFlipped(true)}
        front={<ReviewFront entry={entry} direction={direction} phonetic />}
        back={<ReviewBack entry={entry} direction={direction} footer={intervalLine(entry)} />}
      />
      <div class="flex justify-center">
        <SpeakButton onClick={() => say(entry.english)} />
      </div>
      {flipped ? (
        <div class="flex flex-col gap-2">
          <div class="text-center text-sm text-slate-500 dark:text-slate-400">还记得这个词吗？</div>
          <div class="grid grid-cols-3 gap-2">
            {GRADES.map((g) => (
              <button
                key={g.grade}
                type="button"
                disabled={busy}
                class={`${LOOK[g.look]} px-1 py-3`}
                onClick={() => void answer(g.grade)}
              >
                {g.label}
              </button>
            ))}
          </div>
        </div>
      ) : null}
    </div>
  );
}
