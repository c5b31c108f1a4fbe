// "/lookup": look a typed word up in the library, with the dictionary's entry for a word the
// library lacks (and a button to add it), external dictionaries and a selection bookmark.
import { useEffect, useRef, useState } from "preact/hooks";
import { ExternalLink, Loader2, Plus, Search } from "lucide-preact";
import { invoke } from "../../lib/core";
import { notify } from "../../frame/notices";
import { navigate } from "../../lib/router";
import type { EcdictEntry, LookupResult } from "../../lib/types";
import { BackButton } from "../../components/ui";
import { INPUT } from "../words/lib";
import { codePreview, isMiss, linkCaption, wordParam } from "./lib";

const STEPS = [
  "复制下方代码",
  "浏览器收藏栏 → 新建书签",
  "名称填“查词”，URL 粘贴代码",
  "打开任意英文网页，选中单词，点击书签",
];

/** A bookmark that opens this screen with the selected text; only where the page has a web address. */
function bookmarkCode(): string | null {
  if (typeof location === "undefined" || !/^https?:$/.test(location.protocol)) return null;
  const target = JSON.stringify(location.origin + "/lookup?word=");
  return `javascript:(()=>{const w=String(getSelection()).trim();if(w)open(${target}+encodeURIComponent(w))})()`;
}

export function Lookup({ search }: { search: string }) {
  const [input, setInput] = useState(() => wordParam(search));
  const [result, setResult] = useState<LookupResult | null>(null);
  const [entry, setEntry] = useState<EcdictEntry | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState("");
  const [copied, setCopied] = useState(false);
  const [adding, setAdding] = useState(false);
  const code = bookmarkCode();
  const generation = useRef(0);

  async function lookUp(text: string): Promise<void> {
    const word = text.trim();
    if (!word) return;
    const mine = ++generation.current;
    setResult(null);
    setEntry(null);
    setError("");
    setLoading(true);
    try {
      const r = await invoke("lookupWord", word);
      if (mine !== generation.current) return;
      if (isMiss(r)) {
        setError(r.error);
        const e = await invoke("ecdictLookup", word).catch(() => null);
        if (mine === generation.current) setEntry(e && e.translation ? e : null);
      } else setResult(r);
    } catch {
      if (mine === generation.current) setError("查询失败，请检查网络或后端服务");
    }
    if (mine === generation.current) setLoading(false);
  }

  useEffect(() => {
    if (input) void lookUp(input);
    return () => {
      generation.current++;
    };
  }, []);

  async function addToLibrary(e: EcdictEntry): Promise<void> {
    setAdding(true);
    try {
      await invoke("addWord", {
        english: e.word,
        chinese: (e.translation ?? "").split("\n")[0],
        phonetic: e.phonetic ? `/${e.phonetic}/` : "",
        part_of_speech: "",
      });
      notify("已加入词库", "success");
      await lookUp(e.word);
    } catch {
      notify("添加失败", "error");
    }
    setAdding(false);
  }

  async function copyCode(): Promise<void> {
    if (!code) return;
    try {
      await navigator.clipboard.writeText(code);
      setCopied(true);
      notify("书签代码已复制", "success");
      setTimeout(() => setCopied(false), 2000);
    } catch {
      // the clipboard may be refused; the code stays visible
    }
  }

  return (
    <div class="mx-auto flex max-w-3xl flex-col gap-4 p-4">
      <div class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">跨屏取词</h1>
        <span class="badge bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300">
          任意软件即查
        </span>
      </div>

      <form
        class="card flex flex-col gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          void lookUp(input);
        }}
      >
        <div class="flex gap-2">
          <input
            class={`${INPUT} min-w-0 flex-1`}
            placeholder="输入英文单词..."
            aria-label="输入英文单词"
            value={input}
            autoFocus
            onInput={(e) => setInput(e.currentTarget.value)}
          />
          <button type="submit" class="btn-primary" disabled={loading || input.trim() === ""}>
            {loading ? <Loader2 size={16} class="animate-spin" /> : <Search size={16} />}
            查词
          </button>
        </div>
        <div class="text-xs text-slate-400">回车快速查询</div>
      </form>

      {loading ? (
        <div class="card flex flex-col gap-1" data-testid="lookup-loading">
          <div class="font-semibold">查询中...</div>
          <div class="text-sm text-slate-500">正在聚合释义、例句、关联数据</div>
        </div>
      ) : null}

      {error ? (
        <div class="card flex flex-col gap-2" data-testid="lookup-error">
          <div class="font-semibold text-red-600 dark:text-red-400">查询失败</div>
          <div class="text-sm text-slate-500">{error}</div>
          <button type="button" class="btn-outline self-start" onClick={() => void lookUp(input)}>
            重试
          </button>
        </div>
      ) : null}

      {entry ? (
        <div class="card flex flex-col gap-2" data-testid="lookup-dictionary">
          <div class="text-sm text-slate-500">词典释义（未收录到词库）</div>
          <div class="text-2xl font-bold" lang="en">
            {entry.word}
          </div>
          {entry.phonetic ? <div class="text-slate-500">/{entry.phonetic}/</div> : null}
          <div class="text-sm whitespace-pre-line">{entry.translation}</div>
          <button
            type="button"
            class="btn-primary self-start"
            disabled={adding}
            onClick={() => void addToLibrary(entry)}
          >
            <Plus size={16} /> 加入词库
          </button>
        </div>
      ) : null}

      {!loading && !error && !result ? (
        <div class="card flex flex-col gap-2" data-testid="lookup-idle">
          <div class="font-semibold">随时随地查词</div>
          <div class="text-sm text-slate-500 dark:text-slate-400">
            输入单词一键查释义，或安装浏览器书签，在任意网页划词即查。
          </div>
          <div class="grid grid-cols-2 gap-2 text-sm">
            <div class="rounded-xl bg-slate-100 p-3 dark:bg-slate-800">输入查询</div>
            <div class="rounded-xl bg-slate-100 p-3 dark:bg-slate-800">划词即查</div>
          </div>
        </div>
      ) : null}

      {result && !isMiss(result) ? (
        <>
          <div class="card flex flex-col gap-2" data-testid="lookup-result">
            <div class="text-2xl font-bold" lang="en">
              {result.word}
            </div>
            {result.phonetic ? <div class="text-slate-500">{result.phonetic}</div> : null}
            {result.chinese ? <div>{result.chinese}</div> : null}
            <div class="flex flex-wrap gap-2">
              {result.level ? (
                <span class="badge bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300">
                  {result.level}
                </span>
              ) : null}
              <span
                class={`badge ${
                  result.in_vocab
                    ? "bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300"
                    : "bg-slate-100 dark:bg-slate-800"
                }`}
              >
                {result.in_vocab ? "已在词库" : "未收录"}
              </span>
            </div>
          </div>
          <div class="card flex flex-col gap-1">
            <div class="font-semibold">外部词典</div>
            {Object.entries(result.links ?? {}).map(([name, href]) => (
              <a
                key={name}
                href={href}
                target="_blank"
                rel="noopener noreferrer"
                class="flex items-center justify-between rounded-lg px-2 py-2 hover:bg-slate-50 dark:hover:bg-slate-800"
              >
                {linkCaption(name)}
                <ExternalLink size={14} />
              </a>
            ))}
          </div>
        </>
      ) : null}

      <div class="card flex flex-col gap-2">
        <div class="flex items-center gap-2">
          <span class="font-semibold">浏览器划词书签</span>
          <span class="badge bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300">
            {copied ? "已复制" : "一键安装"}
          </span>
        </div>
        <div class="text-sm text-slate-500 dark:text-slate-400">
          在浏览器新建书签，URL 粘贴下方代码。选中单词后点击书签即可查词。
        </div>
        <div class="text-sm font-semibold">步骤：</div>
        <ol class="list-decimal pl-5 text-sm">
          {STEPS.map((s) => (
            <li key={s}>{s}</li>
          ))}
        </ol>
        <div class="flex items-center gap-2">
          <button
            type="button"
            class="min-w-0 flex-1 truncate rounded-lg bg-slate-100 px-3 py-2 text-left font-mono text-xs dark:bg-slate-800"
            onClick={() => void copyCode()}
          >
            {codePreview(code)}
          </button>
          <button type="button" class="btn-outline px-3 py-1" disabled={!code} onClick={() => void copyCode()}>
            复制
          </button>
        </div>
      </div>

      {result ? (
        <div class="grid grid-cols-2 gap-3">
          <button type="button" class="btn-outline" onClick={() => navigate("/reading")}>
            阅读文章学生词
          </button>
          <button type="button" class="btn-primary" onClick={() => navigate("/words")}>
            管理词库
          </button>
        </div>
      ) : null}
    </div>
  );
}
