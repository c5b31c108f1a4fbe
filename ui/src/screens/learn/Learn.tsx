// "/learn": the day's new words on flash cards, then a second pass over the unsure ones.
import { useEffect, useRef, useState } from "preact/hooks";
import { ChevronLeft, ChevronRight, CircleCheckBig, Info, Volume2 } from "lucide-preact";
import { invoke } from "../../lib/core";
import { bncScore, highlightParts, posShares } from "../../lib/format";
import { tempStore } from "../../lib/kv";
import { useLoad } from "../../lib/load";
import { navigate } from "../../lib/router";
import * as speech from "../../lib/speech";
import type { EcdictEntry, ExamplePair, NewWord, NewWordAllowance } from "../../lib/types";
import { BackButton, DoneView, ProgressBar, Skeleton } from "../../components/ui";
import { SessionSummary, type SummaryAction } from "../../components/session-summary";
import { useSessionTally, useSummary } from "../../components/use-session-tally";
import {
  CardBack,
  CardFront,
  DirectionButton,
  FlashCard,
  KeyHint,
  SpeakButton,
  UndoButton,
  useCardKeys,
  type Direction,
} from "../../components/cards";
import {
  afterAnswer,
  dayCounts,
  emptyReason,
  furtherGroup,
  LEARN_ANSWERS,
  LEARN_BACK_KEY,
  learnBackTally,
  parseLearnBack,
  passView,
  type LearnCategory,
} from "./lib";

const ANSWER_DELAY_MS = 150;
const RATE = 0.9;

interface SpeechPrefs {
  front: boolean;
  back: boolean;
  times: number;
}

interface Pass {
  cards: NewWord[];
  repractice: NewWord[];
  pos: number;
  flipped: boolean;
  /** Answer buttons disabled: an answer is being sent, or it failed on this card. */
  locked: boolean;
  pressed: LearnCategory | null;
}

interface Extras {
  dict: EcdictEntry | null;
  generated: ExamplePair[];
  generatedLoading: boolean;
  corpus: ExamplePair[];
  corpusSource: string;
}

function usableEntry(entry: EcdictEntry | null | undefined): EcdictEntry | null {
  if (!entry || typeof entry !== "object") return null;
  const marks = entry as EcdictEntry & { found?: boolean; error?: string; success?: boolean; not_found?: boolean };
  if (marks.found === false || marks.success === false || marks.not_found || marks.error) return null;
  return entry;
}

function pairs(value: unknown): ExamplePair[] {
  return Array.isArray(value)
    ? value.filter((p): p is ExamplePair => !!p && typeof p.en === "string" && p.en !== "")
    : [];
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function Highlighted({ text, word }: { text: string; word: string }) {
  return (
    <>
      {highlightParts(text, word).map((part, i) =>
        part.hit ? (
          <mark key={i} class="rounded bg-amber-200 px-0.5 text-inherit dark:bg-amber-500/40">
            {part.text}
          </mark>
        ) : (
          part.text
        ),
      )}
    </>
  );
}

/** The visit's start: the speech settings (null when unreadable), the day's new words and allowance. */
function loadVisit(voice: {
  current: string | undefined;
}): Promise<[SpeechPrefs | null, NewWord[], NewWordAllowance | null]> {
  const settings = invoke("getFullSettings").then(
    (s) => ({
      front: s.auto_play_front !== false,
      back: s.auto_play_back === true,
      times: s.auto_play_times != null && s.auto_play_times > 0 ? s.auto_play_times : 1,
    }),
    () => null,
  );
  void speech.voices().then((list) => {
    voice.current = speech.pickEnglishVoice(list);
  });
  void speech.warmUp();
  const words = invoke("newWords").then(
    (list) => (Array.isArray(list) ? list : []),
    () => [] as NewWord[],
  );
  const allowance = invoke("newWordAllowance").catch(() => null);
  return Promise.all([settings, words, allowance]);
}

/** The way back from a word's details, taken once when the screen opens. */
function takeBack(): { text: string | null } {
  const text = tempStore.read(LEARN_BACK_KEY);
  tempStore.remove(LEARN_BACK_KEY);
  return { text };
}

export function Learn() {
  const [pass, setPass] = useState<Pass>({
    cards: [],
    repractice: [],
    pos: 0,
    flipped: false,
    locked: false,
    pressed: null,
  });
  const [direction, setDirection] = useState<Direction>("en");
  const [prefs, setPrefs] = useState<SpeechPrefs>({ front: true, back: false, times: 1 });
  const [busy, setBusy] = useState(false);
  // The visit as it stood before the last recorded answer, while that answer can be taken back.
  const [beforeLast, setBeforeLast] = useState<Pick<Pass, "repractice" | "pos"> | null>(null);
  const [undoError, setUndoError] = useState("");
  const busyRef = useRef(false);
  const spoken = useRef(new Set<number>());
  const sentenceCache = useRef(new Map<string, ExamplePair[]>());
  const voice = useRef<string | undefined>(undefined);
  const [stored] = useState(takeBack);
  const tally = useSessionTally(learnBackTally(stored.text));
  const [allowance, setAllowance] = useState<NewWordAllowance | null>(null);
  // A further group of words reloads the visit.
  const [round, setRound] = useState(0);
  const [granting, setGranting] = useState(false);

  const visit = useLoad(
    () => loadVisit(voice),
    [round],
    ([loaded, cards, allowed]) => {
      if (loaded) setPrefs(loaded);
      setAllowance(allowed);
      spoken.current.clear();
      let pos = 0;
      let flipped = false;
      let list = cards;
      let repractice: NewWord[] = [];
      const back = stored.text !== null ? parseLearnBack<NewWord>(stored.text) : null;
      stored.text = null;
      if (back) {
        if (back.index !== null) pos = back.index;
        flipped = back.flipped;
        // The visit goes on with the cards it had, not with a list loaded afresh.
        if (back.session) {
          list = back.session.cards;
          repractice = back.session.repractice;
        }
      }
      setBeforeLast(null);
      setPass({ cards: list, repractice, pos, flipped, locked: false, pressed: null });
    },
  );
  useEffect(() => () => speech.cancel(), []);

  const view = passView(pass.cards, pass.repractice, pass.pos);
  const card = view.kind === "card" ? view.card : null;
  // Identifies the card on show, so that effects rerun when the same word comes back.
  const cardKey = card ? `${view.kind === "card" && view.repractice ? "r" : "c"}${pass.pos}:${card.id}` : "";

  const say = (text: string, onEnd?: () => void) =>
    speech.speak(text, { lang: "en-US", rate: RATE, voice: voice.current, onEnd });

  useEffect(() => {
    if (!card || !prefs.front || spoken.current.has(card.id)) return;
    spoken.current.add(card.id);
    say(card.english);
  }, [cardKey, prefs.front]);

  useEffect(() => {
    if (!card || !pass.flipped || !prefs.back) return;
    let live = true;
    let left = prefs.times;
    const again = () => {
      if (live && --left > 0) say(card.english, again);
    };
    say(card.english, again);
    return () => {
      live = false;
    };
  }, [cardKey, pass.flipped]);

  // The back's extras, loaded whenever a card is turned; each failure counts as no data.
  const turned = pass.flipped ? card : null;
  const dict = useLoad(
    () => turned && invoke("ecdictLookup", turned.english).then(usableEntry, () => null),
    [cardKey, pass.flipped],
  );
  const generated = useLoad(() => {
    if (!turned) return null;
    const english = turned.english;
    const cached = sentenceCache.current.get(english);
    if (cached) return Promise.resolve(cached);
    return invoke("sentences", english, turned.chinese ?? "")
      .then((r) => pairs(r?.sentences))
      .catch(() => [] as ExamplePair[])
      .then((list) => {
        sentenceCache.current.set(english, list);
        return list;
      });
  }, [cardKey, pass.flipped]);
  const corpus = useLoad(
    () => turned && invoke("wordSentences", turned.english).catch(() => null),
    [cardKey, pass.flipped],
  );
  const extras: Extras = {
    dict: dict.data ?? null,
    generated: generated.data ?? [],
    generatedLoading: generated.loading,
    corpus: pairs(corpus.data?.sentences),
    corpusSource: typeof corpus.data?.source === "string" ? corpus.data.source : "",
  };

  const turn = () => setPass((p) => (p.flipped ? p : { ...p, flipped: true }));

  const answer = async (category: LearnCategory) => {
    if (!card || !pass.flipped || pass.locked || busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setPass((p) => ({ ...p, locked: true, pressed: category }));
    await sleep(ANSWER_DELAY_MS);
    try {
      await invoke("advancedReview", card.id, category);
      setBeforeLast({ repractice: pass.repractice, pos: pass.pos });
      const sure = category === "mastered" || category === "familiar";
      tally.add({ id: card.id, english: card.english, right: sure, again: !sure });
      setUndoError("");
      setPass((p) => ({
        ...p,
        ...afterAnswer(p.cards, p.repractice, p.pos, category),
        flipped: false,
        locked: false,
        pressed: null,
      }));
    } catch (e) {
      // Nothing was recorded: the buttons stay disabled until the learner leaves or turns the card back.
      console.error("[learn] review failed:", e);
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  const undo = async () => {
    if (!beforeLast || busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    try {
      await invoke("undoLastReview");
      tally.dropLast();
      setPass((p) => ({ ...p, ...beforeLast, flipped: true, locked: false, pressed: null }));
      setUndoError("");
    } catch (e) {
      setUndoError(e instanceof Error && e.message ? e.message : "撤销失败");
    } finally {
      setBeforeLast(null);
      busyRef.current = false;
      setBusy(false);
    }
  };
  const undoButton = <UndoButton enabled={!!beforeLast} error={undoError} onUndo={() => void undo()} />;

  const previous = () => setPass((p) => ({ ...p, pos: p.pos - 1, flipped: true, locked: false, pressed: null }));
  const next = () => setPass((p) => ({ ...p, pos: p.pos + 1, flipped: false, locked: false, pressed: null }));
  const toggleDirection = () => {
    if (busyRef.current) return;
    setDirection((d) => (d === "en" ? "zh" : "en"));
    setPass((p) => ({ ...p, flipped: false, locked: false, pressed: null }));
  };
  const openDetails = () => {
    if (!card) return;
    tempStore.write(
      LEARN_BACK_KEY,
      JSON.stringify({
        index: pass.pos,
        flipped: true,
        session: { cards: pass.cards, repractice: pass.repractice },
        tally: tally.tally,
        before: tally.before,
      }),
    );
    navigate(`/word-detail?id=${card.id}`);
  };

  const inRepracticePass = view.kind === "card" && view.repractice;
  useCardKeys({
    active: !!card,
    busy,
    onTurn: turn,
    onDigit: (d) => {
      if (d >= 1 && d <= LEARN_ANSWERS.length) void answer(LEARN_ANSWERS[d - 1].category);
    },
    onUndo: () => void undo(),
    onSpeak: () => {
      if (card) say(card.english);
    },
    onPrevious: () => {
      if (pass.pos > 0 && !inRepracticePass) previous();
    },
    onNext: () => {
      if (pass.flipped && !inRepracticePass) next();
    },
  });

  const finished = !visit.loading && pass.cards.length > 0 && view.kind === "done";
  const figures = useSummary(finished, tally);
  // After a finished group, what the day's allowance allows next.
  const after = useLoad(() => (finished ? invoke("newWordAllowance").catch(() => null) : null), [finished]);

  const startGroup = async (grant: boolean) => {
    if (granting) return;
    setGranting(true);
    try {
      if (grant) await invoke("learnMore");
      tally.restart();
      setRound((r) => r + 1);
    } catch (e) {
      console.error("[learn] more words failed:", e);
    } finally {
      setGranting(false);
    }
  };

  if (visit.loading) return <Skeleton class="h-80" />;
  if (pass.cards.length === 0) {
    if (emptyReason(allowance) === "day") {
      const due = (tally.before?.dueCount ?? 0) > 0;
      return (
        <div class="card flex flex-col items-center gap-3 py-10 text-center" data-testid="learn-day-done">
          <CircleCheckBig size={48} class="text-emerald-500" />
          <div class="text-lg font-semibold">今日新词已完成</div>
          <div class="text-slate-500 dark:text-slate-400">明天继续！</div>
          <div
            class="flex flex-col gap-0.5 text-sm text-slate-600 tabular-nums dark:text-slate-300"
            data-testid="day-counts"
          >
            {dayCounts(allowance, tally.before).map((line) => (
              <div key={line}>{line}</div>
            ))}
          </div>
          <div class="mt-2 flex flex-wrap justify-center gap-3">
            {due ? (
              <button type="button" class="btn-primary" onClick={() => navigate("/review-mms")}>
                去复习
              </button>
            ) : null}
            <button
              type="button"
              class={due ? "btn-outline" : "btn-primary"}
              disabled={granting}
              onClick={() => void startGroup(true)}
            >
              再学一组
            </button>
            <button type="button" class="btn-outline" onClick={() => navigate("/")}>
              回首页
            </button>
          </div>
          <div class="text-xs text-slate-400">再学一组只在今天多学，明天仍按每日新词数</div>
        </div>
      );
    }
    return (
      <DoneView
        testId="learn-empty"
        lines={["所有单词已学完"]}
        buttons={[
          ["去复习", "/review"],
          ["回首页", "/"],
        ]}
      />
    );
  }
  if (view.kind === "done" || !card) {
    if (!figures || after.loading) return <Skeleton class="h-80" />;
    const further = furtherGroup(after.data ?? null);
    const actions: SummaryAction[] = further
      ? [{ label: further.label, to: () => void startGroup(further.grant) }]
      : [];
    actions.push({ label: "回首页", to: "/" });
    return (
      <SessionSummary
        testId="learn-done"
        title="今日新词已完成"
        subtitle="明天继续！"
        figures={figures}
        actions={actions}
      >
        {undoButton}
      </SessionSummary>
    );
  }

  const inRepractice = view.repractice;
  const badge = inRepractice
    ? `再练 (${pass.repractice.length} 个待重练)`
    : (card.total_reviews ?? 0) === 0
      ? "新词"
      : "复习";
  const counter = inRepractice ? `${view.index + 1} / ${view.total} 重练` : `${view.index + 1} / ${view.total}`;
  const score = bncScore(extras.dict?.bnc);

  return (
    <div class="flex flex-col gap-4">
      <header class="flex items-center gap-2">
        <BackButton />
        <span
          data-testid="learn-badge"
          class={`badge ${inRepractice ? "bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300" : "bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300"}`}
        >
          {badge}
        </span>
        <span data-testid="learn-counter" class="ml-auto text-sm text-slate-500 tabular-nums dark:text-slate-400">
          {counter}
        </span>
        <DirectionButton onToggle={toggleDirection} />
      </header>
      <ProgressBar
        value={(100 * (view.index + 1)) / view.total}
        tone={inRepractice ? "bg-amber-500" : "bg-emerald-500"}
        label="学习进度"
      />

      <FlashCard
        flipped={pass.flipped}
        onTurn={turn}
        front={<CardFront word={card} direction={direction} phonetic hint="点击翻牌" />}
        back={<CardBack word={card} direction={direction} phonetic={false} />}
      />

      <div class="flex items-center justify-between gap-2">
        {pass.pos > 0 && !inRepractice ? (
          <button type="button" class="btn-outline px-3" onClick={previous}>
            <ChevronLeft size={16} />
            上一个
          </button>
        ) : (
          <span class="w-20" />
        )}
        <div class="flex gap-3">
          <SpeakButton onClick={() => say(card.english)} />
          <button
            type="button"
            class="rounded-full bg-slate-100 p-3 hover:bg-slate-200 dark:bg-slate-800 dark:hover:bg-slate-700"
            title="详情"
            aria-label="详情"
            onClick={openDetails}
          >
            <Info size={20} />
          </button>
        </div>
        {pass.flipped && !inRepractice ? (
          <button type="button" class="btn-outline px-3" onClick={next}>
            下一个 <ChevronRight size={16} />
          </button>
        ) : (
          <span class="w-20" />
        )}
      </div>

      {pass.flipped ? (
        <>
          <div class="grid grid-cols-4 gap-2">
            {LEARN_ANSWERS.map((a) => (
              <button
                key={a.category}
                type="button"
                disabled={pass.locked}
                data-pressed={pass.pressed === a.category ? "true" : undefined}
                onClick={() => void answer(a.category)}
                class={`btn px-1 py-3 ${a.tone} ${pass.pressed === a.category ? "scale-95 ring-4 ring-slate-400/50 !opacity-100" : ""}`}
              >
                {a.label}
              </button>
            ))}
          </div>
          <div class="flex flex-col gap-3 text-sm">
            {extras.dict ? (
              <div class="flex flex-wrap gap-x-4 text-slate-600 dark:text-slate-300">
                <span>词性: {posShares(extras.dict.pos)}</span>
                {score !== null ? <span>词频 {score}/100</span> : null}
              </div>
            ) : null}
            <SentencePanel card={card} extras={extras} onSpeak={say} />
          </div>
        </>
      ) : null}
      {undoButton}
      <KeyHint
        text={
          pass.flipped
            ? "1–4 作答 · ←/→ 上一个/下一个 · S 发音 · Ctrl+Z 撤销"
            : "空格 / 回车 翻牌 · ← 上一个 · S 发音 · Ctrl+Z 撤销"
        }
      />
    </div>
  );
}

function SentencePanel({ card, extras, onSpeak }: { card: NewWord; extras: Extras; onSpeak: (text: string) => void }) {
  const own = card.example_en ? [{ en: card.example_en, cn: card.example_cn ?? "" }] : [];
  const shown = extras.generated.length ? extras.generated : own;
  if (!extras.generatedLoading && !shown.length && !extras.corpus.length) return null;
  return (
    <div class="card flex flex-col gap-3">
      {extras.generatedLoading || shown.length ? <div class="font-semibold">例句</div> : null}
      {extras.generatedLoading ? (
        <div class="text-slate-400">正在加载例句...</div>
      ) : (
        shown.map((s, i) => (
          <div key={i} class="flex items-start gap-2">
            <div class="min-w-0 flex-1">
              <div lang="en">
                “<Highlighted text={s.en} word={card.english} />”
              </div>
              {s.cn ? <div class="text-slate-500 dark:text-slate-400">{s.cn}</div> : null}
            </div>
            <SentenceSpeaker text={s.en} onSpeak={onSpeak} />
          </div>
        ))
      )}
      {extras.corpus.length ? (
        <>
          <div class="font-semibold">真实语料</div>
          {extras.corpus.map((s, i) => {
            const source = s.source || extras.corpusSource;
            return (
              <div key={i} class="flex items-start gap-2">
                <div class="min-w-0 flex-1">
                  <div lang="en">“{s.en}”</div>
                  {s.cn ? <div class="text-slate-500 dark:text-slate-400">{s.cn}</div> : null}
                  {source ? <div class="text-xs text-slate-400">— {source}</div> : null}
                </div>
                <SentenceSpeaker text={s.en} onSpeak={onSpeak} />
              </div>
            );
          })}
        </>
      ) : null}
    </div>
  );
}

function SentenceSpeaker({ text, onSpeak }: { text: string; onSpeak: (text: string) => void }) {
  return (
    <button
      type="button"
      title="朗读例句"
      aria-label="朗读例句"
      onClick={() => onSpeak(text)}
      class="shrink-0 rounded-full p-1.5 text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-800"
    >
      <Volume2 size={16} />
    </button>
  );
}
