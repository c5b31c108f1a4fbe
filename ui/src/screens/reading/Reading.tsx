// "/reading": paste an English text, list its frequent words and add the new ones to the library.
import { useRef, useState } from "preact/hooks";
import { BookOpenText, Download, Plus, Sparkles } from "lucide-preact";
import { invoke } from "../../lib/core";
import { LatestOnly } from "../../lib/load";
import type { ReadingExtraction } from "../../lib/types";
import { notify } from "../../frame/notices";
import { BackButton } from "../../components/ui";
import { wordLevel } from "./lib";

type Phase = "input" | "working" | "result" | "importing";

export function Reading() {
  const [text, setText] = useState("");
  const [phase, setPhase] = useState<Phase>("input");
  const [result, setResult] = useState<ReadingExtraction | null>(null);
  const latest = useRef(new LatestOnly());

  const blank = text.trim() === "";
  const extract = () => {
    if (blank || phase === "working" || phase === "importing") return;
    setPhase("working");
    latest.current.start(invoke("readingExtract", text), (outcome) => {
      if (outcome.ok && outcome.data) {
        setResult(outcome.data);
        setPhase("result");
      } else {
        notify("分析失败", "error");
        setPhase("input");
      }
    });
  };
  const importAll = () => {
    if (!result || phase !== "result") return;
    setPhase("importing");
    latest.current.start(invoke("readingLearn", text), (outcome) => {
      if (outcome.ok && outcome.data) {
        notify(`已导入 ${outcome.data.added} 个生词`, "success");
        setText("");
        setResult(null);
        setPhase("input");
      } else {
        notify("导入失败", "error");
        setPhase("result");
      }
    });
  };

  // One word of the list: added like the whole import, and then marked as in the library.
  const addOne = (word: string) => {
    invoke("readingLearn", word).then(
      () => {
        notify(`已添加: ${word}`, "success");
        setResult((r) => r && { ...r, words: r.words.map((w) => (w.word === word ? { ...w, in_library: true } : w)) });
      },
      () => notify("导入失败", "error"),
    );
  };

  const words = result?.words ?? [];
  const total = result?.total ?? 0;
  const showResult = (phase === "result" || phase === "importing") && result;

  return (
    <div class="flex flex-col gap-4" data-testid="reading">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">读文章学生词</h1>
        <span class="badge bg-emerald-100 text-emerald-700 dark:bg-emerald-500/20 dark:text-emerald-300">
          从阅读中自然习得
        </span>
      </header>

      <section class="card flex flex-col gap-3">
        <label for="reading-text" class="font-semibold">
          粘贴英文文章
        </label>
        <textarea
          id="reading-text"
          class="min-h-40 w-full rounded-xl border border-slate-300 bg-white p-3 text-sm dark:border-slate-700 dark:bg-slate-950"
          placeholder="粘贴任何英文文章、新闻、故事、博客..."
          value={text}
          readOnly={phase !== "input"}
          onInput={(e) => setText((e.target as HTMLTextAreaElement).value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) extract();
          }}
        />
        <div class="flex gap-2">
          <button
            type="button"
            class="btn-primary flex-1"
            disabled={blank || phase === "working" || phase === "importing"}
            onClick={extract}
          >
            <Sparkles size={16} />
            {phase === "working" ? "分析中..." : "提取生词"}
          </button>
          <button type="button" class="btn-outline flex-1" disabled={phase !== "result"} onClick={importAll}>
            <Download size={16} />
            导入词库
          </button>
        </div>
      </section>

      {phase === "input" && blank ? (
        <section class="card flex flex-col items-center gap-2 py-6 text-center" data-testid="reading-empty">
          <BookOpenText size={32} class="text-emerald-600 dark:text-emerald-400" />
          <div class="font-semibold">准备好了吗？</div>
          <p class="text-sm text-slate-600 dark:text-slate-300">
            粘贴英文文章，自动提取生词并导入学习队列。从真实语境中自然习得词汇。
          </p>
          <div class="mt-2 grid w-full grid-cols-3 gap-2 text-xs text-slate-500 dark:text-slate-400">
            <span>自动提取</span>
            <span>按频排序</span>
            <span>一键导入</span>
          </div>
        </section>
      ) : null}

      {phase === "working" ? (
        <section class="card flex flex-col items-center gap-1 py-6 text-center" data-testid="reading-working">
          <div class="font-semibold">正在分析文章...</div>
          <div class="text-sm text-slate-500 dark:text-slate-400">提取生词、统计词频、计算可读性</div>
        </section>
      ) : null}

      {showResult ? (
        <section class="flex flex-col gap-3" data-testid="reading-result">
          <div class="card flex items-baseline gap-2">
            <span>发现</span>
            <span class="text-2xl font-bold text-emerald-600 dark:text-emerald-400">{total} 个生词</span>
            <span class="text-sm text-slate-500 dark:text-slate-400">来自 {words.length} 个不同词</span>
          </div>
          {total === 0 ? (
            <div class="card text-center">
              <div class="font-semibold">没有发现生词</div>
              <div class="text-sm text-slate-500 dark:text-slate-400">文章可能太短或全是简单词汇。</div>
            </div>
          ) : null}
          {words.length ? (
            <div class="card">
              <div class="mb-2 flex items-center justify-between">
                <span class="font-semibold">生词列表</span>
                <span class="badge bg-slate-200 text-slate-700 dark:bg-slate-800 dark:text-slate-200">{total} 词</span>
              </div>
              <ul class="divide-y divide-slate-100 dark:divide-slate-800">
                {words.map((w) => (
                  <li key={w.word} class="flex items-center gap-2 py-2" data-testid="extracted-word">
                    <span class="w-8 text-right text-sm text-slate-500 tabular-nums dark:text-slate-400">
                      {w.frequency}
                    </span>
                    <span class="min-w-0 flex-1 truncate font-medium">{w.word}</span>
                    {w.in_library ? (
                      <span class="badge bg-emerald-100 text-emerald-700 dark:bg-emerald-500/20 dark:text-emerald-300">
                        已在词库
                      </span>
                    ) : null}
                    <span class="badge bg-sky-100 text-sky-800 dark:bg-sky-500/20 dark:text-sky-200">
                      L{wordLevel(w.word)}
                    </span>
                    {w.context ? <span class="text-xs text-slate-500">“{w.context}”</span> : null}
                    <button
                      type="button"
                      title="添加到学习队列"
                      aria-label={`添加到学习队列: ${w.word}`}
                      class="rounded-full p-1.5 text-emerald-700 hover:bg-emerald-50 disabled:opacity-40 dark:text-emerald-300 dark:hover:bg-emerald-500/10"
                      disabled={w.in_library || phase !== "result"}
                      onClick={() => addOne(w.word)}
                    >
                      <Plus size={16} />
                    </button>
                  </li>
                ))}
              </ul>
            </div>
          ) : null}
          <div class="card grid grid-cols-3 gap-2 text-sm">
            <div>
              可读性: <span class="font-semibold">{words.length ? "中等" : "N/A"}</span>
            </div>
            <div class="truncate">
              最高频: <span class="font-semibold">{words[0]?.word ?? "-"}</span>
            </div>
            <div>
              可导入: <span class="font-semibold">{total}</span>
            </div>
          </div>
          <button type="button" class="btn-primary py-3" disabled={phase !== "result"} onClick={importAll}>
            将 {total} 个生词导入Lexiwell
          </button>
        </section>
      ) : null}
    </div>
  );
}
