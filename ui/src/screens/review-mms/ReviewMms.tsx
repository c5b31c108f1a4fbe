// "/review-mms": the due queue, or the stored wrong-word queue, with four answers and the
// scheduler's verdict after each.
import { useEffect, useState } from "preact/hooks";
import { Info } from "lucide-preact";
import { invoke } from "../../lib/core";
import { tempStore } from "../../lib/kv";
import { navigate } from "../../lib/router";
import { useLoad } from "../../lib/load";
import type { Category, ReviewEntry, WrongWordQueue } from "../../lib/types";
import { BackButton, DoneView, ProgressBar, Skeleton } from "../../components/ui";
import {
  CardBack,
  CardFront,
  DirectionButton,
  FlashCard,
  KeyHint,
  RecallAnswers,
  SpeakButton,
  UndoButton,
} from "../../components/cards";
import { SessionSummary } from "../../components/session-summary";
import { useCardSession } from "../../components/use-card-session";
import { useSessionTally, useSummary } from "../../components/use-session-tally";
import { badgePhase, localDay, nextTimeLine, PHASES, queueSplit, recallHint } from "../review/lib";
import { MMS_BACK_KEY, parseMmsBack, type MmsBack } from "./lib";
import { loadDue, useAutoPlay } from "../review/parts";

const VERDICT_MS = 600;

const ANSWERS: readonly { category: Category; label: string; desc: string; tone: string }[] = [
  {
    category: "well_familiar",
    label: "记得很好",
    desc: "秒答，非常轻松",
    tone: "bg-emerald-600 hover:bg-emerald-700 text-white",
  },
  { category: "familiar", label: "记得", desc: "稍微犹豫后答对", tone: "bg-green-500 hover:bg-green-600 text-white" },
  {
    category: "uncertain",
    label: "不确定",
    desc: "努力回想后答对",
    tone: "bg-yellow-400 hover:bg-yellow-500 text-slate-900",
  },
  { category: "forget", label: "忘记了", desc: "完全没想起来", tone: "bg-red-500 hover:bg-red-600 text-white" },
];

async function loadEntries(): Promise<{ entries: ReviewEntry[]; queue: WrongWordQueue | null }> {
  const stored = await invoke("getReviewQueue").catch(() => null);
  const words = stored && Array.isArray(stored.words) ? stored.words : [];
  if (stored?.queue && words.length) return { entries: words, queue: stored.queue };
  if (stored?.queue) await invoke("clearReviewQueue").catch(() => null);
  return { entries: await loadDue(), queue: null };
}

function PhaseBadge({ phase }: { phase: keyof typeof PHASES }) {
  return (
    <span data-testid="phase-badge" class={`badge ${PHASES[phase].tone}`}>
      {PHASES[phase].label}
    </span>
  );
}

/** The visit as it stood when the learner opened a word's details; taken once, on mount. */
function takeBack(): MmsBack<ReviewEntry> | null {
  const back = parseMmsBack<ReviewEntry>(tempStore.read(MMS_BACK_KEY));
  tempStore.remove(MMS_BACK_KEY);
  return back;
}

export function ReviewMms() {
  const [back] = useState(takeBack);
  const fresh = useLoad(() => (back ? null : loadEntries()), []).data;
  const loaded = back ? { entries: back.entries, queue: back.queue } : fresh;
  const queue = loaded?.queue ?? null;
  const entries = loaded?.entries ?? null;
  const tally = useSessionTally(back ? { tally: back.tally, before: back.before } : null);
  const session = useCardSession({
    cards: entries,
    record: (entry: ReviewEntry, category: Category) => invoke("mmsReview", entry.id, category).then((r) => r ?? {}),
    digitAnswer: (d) => (d >= 1 && d <= ANSWERS.length ? ANSWERS[d - 1].category : undefined),
    holdMs: VERDICT_MS,
    autoSpeak: useAutoPlay(),
    logTag: "review-mms",
    initial: back ? { pos: back.pos, flipped: back.flipped } : null,
    onRecorded: (entry, category) =>
      tally.add({
        id: entry.id,
        english: entry.english,
        right: category === "well_familiar" || category === "familiar",
        again: category === "forget" || category === "uncertain",
      }),
    onUndone: tally.dropLast,
  });
  const { card: entry, finished, flipped, busy, direction, verdict: result } = session;
  const figures = useSummary(finished, tally);

  const openDetails = (id: number) => {
    if (!entries) return;
    const stored: MmsBack<ReviewEntry> = {
      entries,
      queue,
      pos: session.pos,
      flipped,
      tally: tally.tally,
      before: tally.before,
    };
    tempStore.write(MMS_BACK_KEY, JSON.stringify(stored));
    navigate(`/word-detail?id=${id}`);
  };

  useEffect(() => {
    if (finished && queue) void invoke("clearReviewQueue").catch(() => null);
  }, [finished]);

  const undo = <UndoButton enabled={session.canUndo} error={session.undoError} onUndo={() => void session.undo()} />;
  if (!entries) return <Skeleton class="h-80" />;
  if (!entry) {
    const subtitle = finished && queue ? "这组专项错题已经复习完。" : "今天的到期复习已完成。";
    const actions = [
      { label: "学习新词", to: "/learn" },
      { label: "回首页", to: "/" },
    ];
    if (finished && !figures) return <Skeleton class="h-80" />;
    if (finished && figures)
      return (
        <SessionSummary
          testId="review-mms-finished"
          title="复习完成"
          subtitle={subtitle}
          figures={figures}
          actions={actions}
        >
          {undo}
        </SessionSummary>
      );
    return (
      <DoneView
        testId="review-mms-finished"
        lines={["复习完成", subtitle]}
        buttons={actions.map((a) => [a.label, a.to])}
      >
        {undo}
      </DoneView>
    );
  }

  const phase = badgePhase(result, entry);
  const nextLine = result ? nextTimeLine(result, localDay(new Date())) : "";
  return (
    <div class="flex flex-col gap-4">
      <header class="flex items-center gap-2">
        <BackButton />
        {queue ? (
          <span
            data-testid="queue-badge"
            class="badge max-w-[40%] truncate bg-red-100 text-red-700 dark:bg-red-500/20 dark:text-red-300"
          >
            {queue.title}
          </span>
        ) : null}
        <PhaseBadge phase={phase} />
        <span data-testid="review-counter" class="ml-auto text-sm text-slate-500 tabular-nums dark:text-slate-400">
          {session.number} / {session.total}
        </span>
        <DirectionButton
          onToggle={() => {
            // The verdict stays on show until the next card comes.
            if (!busy) session.toggleDirection();
          }}
        />
      </header>
      <ProgressBar value={session.percent} label="复习进度" />
      <div class="-mt-2 text-xs text-slate-500 tabular-nums dark:text-slate-400" data-testid="queue-split">
        {queueSplit(entries).text}
      </div>
      <FlashCard
        flipped={flipped}
        onTurn={session.turn}
        front={<CardFront word={entry} direction={direction} phonetic={false} hint={recallHint(direction)} />}
        back={<CardBack word={entry} direction={direction} phonetic />}
      />
      <div class="flex justify-center gap-3">
        <SpeakButton onClick={session.speak} />
        <button type="button" class="btn-outline rounded-full" onClick={() => openDetails(entry.id)}>
          <Info size={16} />
          详情
        </button>
        {undo}
      </div>
      {flipped && result ? (
        <div class="card flex flex-col items-center gap-2 text-center" data-testid="verdict">
          <div class="flex items-center gap-2">
            <PhaseBadge phase={phase} />
            <span class="text-lg font-semibold tabular-nums">{result.memory_durability ?? 0}%</span>
            <span class="text-sm text-slate-500 dark:text-slate-400">持久度</span>
          </div>
          {nextLine ? <div class="text-sm">{nextLine}</div> : null}
          {result.is_leech ? (
            <div class="text-sm text-red-600 dark:text-red-400">这个词多次遗忘，已被标记为顽固词</div>
          ) : null}
        </div>
      ) : flipped ? (
        <RecallAnswers
          answers={ANSWERS.map((a) => ({
            value: a.category,
            class: `btn flex-col gap-0 py-3 ${a.tone}`,
            content: (
              <>
                <span class="text-base">{a.label}</span>
                <span class="text-xs opacity-80">{a.desc}</span>
              </>
            ),
          }))}
          columns="grid-cols-2"
          disabled={busy}
          onAnswer={(category) => void session.answer(category)}
        />
      ) : null}
      <KeyHint text={flipped ? "1–4 作答 · S 发音 · Ctrl+Z 撤销" : "空格 / 回车 翻牌 · S 发音 · Ctrl+Z 撤销"} />
    </div>
  );
}
