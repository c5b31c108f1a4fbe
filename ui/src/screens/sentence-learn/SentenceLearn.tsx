// "/sentence-learn": flash cards of whole sentences from the 100-sentence list, with their
// translation and key words.
import { useEffect, useRef, useState } from "preact/hooks";
import { ArrowLeftRight, Shuffle, Volume2 } from "lucide-preact";
import { invoke } from "../../lib/core";
import { useLoad } from "../../lib/load";
import { navigate } from "../../lib/router";
import { speak } from "../../lib/speech";
import { BackButton, Link, Skeleton } from "../../components/ui";
import { shuffled } from "../cloze/lib";
import { buildCards, MAX_TAGS, SENTENCE_LEVEL, type SentenceCard } from "./lib";

interface Loaded {
  cards: SentenceCard[];
  autoPlay: boolean;
}

async function loadCards(): Promise<Loaded> {
  const settings = invoke("getSettings").catch(() => null);
  try {
    await invoke("getFullSettings");
    const words = await invoke("words", "", SENTENCE_LEVEL, 1, "default");
    return {
      cards: shuffled(buildCards(Array.isArray(words) ? words : [])),
      autoPlay: !!(await settings)?.auto_play_tts,
    };
  } catch {
    return { cards: [], autoPlay: false };
  }
}

function say(text: string) {
  speak(text, { lang: "en-US", rate: 0.9 });
}

export function SentenceLearn() {
  const loaded = useLoad(loadCards, [], (data) => setCards(data.cards));
  const [cards, setCards] = useState<SentenceCard[]>([]);
  const [index, setIndex] = useState(0);
  const [flipped, setFlipped] = useState(false);
  const [direction, setDirection] = useState<"en-cn" | "cn-en">("en-cn");
  const spoken = useRef(new Set<number>());
  const card = cards[index];

  useEffect(() => {
    if (!card || !loaded.data?.autoPlay || spoken.current.has(index)) return;
    spoken.current.add(index);
    say(card.en);
  }, [index, card, loaded.data]);

  const move = (to: number) => {
    setIndex(to);
    setFlipped(false);
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.altKey || e.ctrlKey || e.metaKey || !card) return;
      if (e.target instanceof HTMLElement && e.target.closest("button, a, input")) {
        if (e.key === " " || e.key === "Enter") return;
      }
      if (e.key === "ArrowRight" && index < cards.length - 1) move(index + 1);
      else if (e.key === "ArrowLeft" && index > 0) move(index - 1);
      else if (e.key === " ") setFlipped((f) => !f);
      else return;
      e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  if (loaded.loading) return <Skeleton class="h-80" />;
  if (!card)
    return (
      <div class="flex flex-col gap-4">
        <header class="flex items-center gap-2">
          <BackButton />
          <h1 class="text-xl font-bold">句子学习</h1>
        </header>
        <div class="card flex flex-col items-center gap-3 py-10 text-center" data-testid="sentence-empty">
          <div class="text-slate-500 dark:text-slate-400">请先导入「100句子·高考词汇」词库</div>
          <button type="button" class="btn-primary" onClick={() => navigate("/words")}>
            去导入
          </button>
        </div>
      </div>
    );

  const front = direction === "en-cn" ? card.en : card.cn;
  const back = direction === "en-cn" ? card.cn : card.en;
  const more = card.words.length - MAX_TAGS;
  return (
    <div class="flex flex-col gap-4">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">句子学习</h1>
        <button
          type="button"
          title="切换方向"
          aria-label="切换方向"
          class="ml-auto rounded-full p-2 hover:bg-slate-200 dark:hover:bg-slate-800"
          onClick={() => setDirection(direction === "en-cn" ? "cn-en" : "en-cn")}
        >
          <ArrowLeftRight size={20} />
        </button>
        <button
          type="button"
          title="随机"
          aria-label="随机"
          class="rounded-full p-2 hover:bg-slate-200 dark:hover:bg-slate-800"
          onClick={() => {
            setFlipped(false);
            setCards(shuffled(cards));
          }}
        >
          <Shuffle size={20} />
        </button>
      </header>
      <div class="flex items-center justify-between text-sm text-slate-500 dark:text-slate-400">
        <span class="tabular-nums" data-testid="sentence-position">
          {index + 1} / {cards.length}
        </span>
        <span>{direction === "en-cn" ? "英文→中文" : "中文→英文"}</span>
      </div>
      <div
        role="button"
        tabIndex={0}
        data-testid="sentence-card"
        class="card flex min-h-56 cursor-pointer flex-col items-center justify-center gap-3 text-center"
        onClick={() => setFlipped(!flipped)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && e.target === e.currentTarget) setFlipped(!flipped);
        }}
      >
        <div class="text-lg leading-relaxed font-medium">{front}</div>
        {flipped ? (
          <>
            <div class="text-slate-600 dark:text-slate-300" data-testid="sentence-back">
              {back}
            </div>
            <hr class="w-full border-slate-200 dark:border-slate-700" />
            <div class="text-xs text-slate-500 dark:text-slate-400">核心词汇（点击查看详情）</div>
            <div class="flex flex-wrap justify-center gap-2">
              {card.words.slice(0, MAX_TAGS).map((w) => (
                <Link
                  key={w.id}
                  href={`/word-detail?id=${w.id}`}
                  title={w.def}
                  class="badge bg-emerald-100 text-emerald-800 hover:bg-emerald-200 dark:bg-emerald-500/20 dark:text-emerald-300"
                >
                  {w.word}
                </Link>
              ))}
              {more > 0 ? (
                <span class="badge bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300">+{more}</span>
              ) : null}
            </div>
          </>
        ) : null}
      </div>
      <div class="text-center text-xs text-slate-400">点击卡片翻转</div>
      <div class="flex items-center justify-center gap-3">
        <button type="button" class="btn-outline" disabled={index === 0} onClick={() => move(index - 1)}>
          上一句
        </button>
        <button
          type="button"
          title="发音"
          aria-label="发音"
          class="rounded-full bg-slate-100 p-3 hover:bg-slate-200 dark:bg-slate-800 dark:hover:bg-slate-700"
          onClick={() => say(card.en)}
        >
          <Volume2 size={20} />
        </button>
        <button type="button" class="btn-outline" disabled={index === cards.length - 1} onClick={() => move(index + 1)}>
          下一句
        </button>
      </div>
    </div>
  );
}
