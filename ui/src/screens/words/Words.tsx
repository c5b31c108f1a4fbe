// "/words": the word library — the list with level chips, search, filters and bulk delete; the
// built-in lists, textbooks and pasted articles as imports.
import { useEffect, useRef, useState } from "preact/hooks";
import { ChevronDown, ChevronRight, Plus, Trash2, X } from "lucide-preact";
import { invoke } from "../../lib/core";
import { posShares } from "../../lib/format";
import { notify } from "../../frame/notices";
import type {
  FullSettings,
  LevelCount,
  LibraryWord,
  TextbookCatalogue,
  WordListCatalogue,
  WordInput,
} from "../../lib/types";
import { BackButton, Link, Skeleton } from "../../components/ui";
import {
  deleteLevelText,
  filterByStatus,
  isPaused,
  searchRows,
  importNotice,
  knownSort,
  levelName,
  levelTone,
  listName,
  parseLevels,
  INPUT,
  ROW_STEP,
  SORTS,
  toggleLevel,
  type StatusFilter,
} from "./lib";
import { TabBar } from "../../components/tab-bar";

type Tab = "list" | "import" | "textbook" | "article";
const TABS: [Tab, string][] = [
  ["list", "单词列表"],
  ["import", "导入词库"],
  ["textbook", "教材"],
  ["article", "文章提取"],
];
const SEARCH_DELAY_MS = 300;
const EMPTY_FORM = { english: "", chinese: "", phonetic: "", part_of_speech: "" };

function listOf<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

export function Words() {
  const [tab, setTab] = useState<Tab>("list");
  const [rows, setRows] = useState<LibraryWord[]>([]);
  const [loading, setLoading] = useState(true);
  const [search, setSearch] = useState("");
  const [levels, setLevels] = useState<string[]>([]);
  const [status, setStatus] = useState<StatusFilter>("all");
  const [sort, setSort] = useState("default");
  const [counts, setCounts] = useState<LevelCount[]>([]);
  const [catalogue, setCatalogue] = useState<WordListCatalogue>([]);
  const [selecting, setSelecting] = useState(false);
  const [selected, setSelected] = useState<Set<number>>(new Set());
  const [adding, setAdding] = useState(false);
  const [form, setForm] = useState(EMPTY_FORM);
  const [article, setArticle] = useState("");
  const [importing, setImporting] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<LevelCount | null>(null);
  const [shown, setShown] = useState(ROW_STEP);
  // Only the newest list request may fill the list.
  const generation = useRef(0);
  const searchTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const state = useRef({ levels, sort, status });
  state.current = { levels, sort, status };

  function loadList(text: string, lv: string[], order: string): void {
    const mine = ++generation.current;
    setLoading(true);
    // Paused words are few and may sit on any page: the whole matching set, searched here.
    const request =
      state.current.status === "paused"
        ? invoke("wordsAll", lv.join(","), "paused", order).then((list) => searchRows(listOf<LibraryWord>(list), text))
        : invoke("words", text, lv.join(","), 1, order);
    request.then(
      (list) => {
        if (mine !== generation.current) return;
        setRows(listOf<LibraryWord>(list));
        setShown(ROW_STEP);
        setLoading(false);
      },
      () => {
        if (mine === generation.current) setLoading(false);
      },
    );
  }
  /** After a change to the library: no search, the selected levels, the current sort. */
  function reload(): void {
    loadList("", state.current.levels, state.current.sort);
  }
  function loadCounts(): void {
    invoke("progressLevels").then(
      (list) => setCounts(listOf<LevelCount>(list)),
      () => undefined,
    );
  }

  useEffect(() => {
    loadList("", [], "default");
    loadCounts();
    invoke("getFullSettings").then(
      (s: FullSettings) => {
        const lv = parseLevels(s.study_level);
        const order = knownSort(s.word_sort);
        setLevels(lv);
        setSort(order);
        loadList("", lv, order);
      },
      () => undefined,
    );
    invoke("wordLists").then(
      (list) => setCatalogue(listOf(list)),
      () => undefined,
    );
    return () => {
      generation.current++;
      clearTimeout(searchTimer.current);
    };
  }, []);

  function onSearch(text: string): void {
    setSearch(text);
    clearTimeout(searchTimer.current);
    if (text === "") loadList("", levels, sort);
    else
      searchTimer.current = setTimeout(() => loadList(text, state.current.levels, state.current.sort), SEARCH_DELAY_MS);
  }

  function saveLevels(next: string[]): void {
    setLevels(next);
    void invoke("updateFullSettings", { study_level: next.join(",") }).catch(() => undefined);
    loadList(search, next, sort);
  }

  function onSort(value: string): void {
    setSort(value);
    loadList(search, levels, value);
  }

  async function confirmDeleteLevel(entry: LevelCount): Promise<void> {
    const level = entry.level ?? "";
    const name = levelName(level);
    try {
      const r = await invoke("deleteLevel", level);
      if (r.success) {
        notify("已删除词库「" + name + "」(" + entry.count + " 个单词)", "success");
        const next = levels.filter((l) => l !== level);
        setLevels(next);
        state.current = { levels: next, sort, status };
        loadCounts();
        loadList("", next, sort);
      }
    } catch {
      notify("删除词库失败", "error");
    }
    setConfirming(null);
  }

  async function deleteOne(id: number): Promise<void> {
    try {
      await invoke("deleteWord", id);
      notify("已删除", "success");
      reload();
    } catch {
      notify("删除失败", "error");
    }
  }

  async function deleteSelected(): Promise<void> {
    try {
      const r = await invoke("bulkDelete", [...selected]);
      notify("已删除 " + (r.count ?? selected.size) + " 个单词", "success");
      setSelected(new Set());
      setSelecting(false);
      reload();
    } catch {
      notify("删除失败", "error");
    }
  }

  async function addWord(): Promise<void> {
    if (form.english.trim() === "" || form.chinese.trim() === "") {
      notify("英文和中文不能为空", "error");
      return;
    }
    try {
      await invoke("addWord", form as WordInput);
      notify("添加成功", "success");
      setAdding(false);
      setForm(EMPTY_FORM);
      reload();
    } catch {
      notify("添加失败", "error");
    }
  }

  async function importList(filename: string): Promise<void> {
    setImporting(filename);
    let outcome: { success: boolean; count: number } | null = null;
    try {
      outcome = await invoke("importWords", filename);
    } catch {
      outcome = null;
    }
    const notice = importNotice(outcome, filename);
    notify(notice.text, notice.kind);
    if (outcome?.success) {
      reload();
      loadCounts();
    }
    setImporting(null);
  }

  async function extract(): Promise<void> {
    try {
      const r = await invoke("importText", article);
      if (r.success) {
        notify("提取了 " + r.count + " 个新单词", "success");
        setArticle("");
        reload();
      }
    } catch {
      notify("提取失败", "error");
    }
  }

  const visible = filterByStatus(rows, status);

  return (
    <div class="mx-auto flex max-w-3xl flex-col gap-4 p-4">
      <div class="flex items-center gap-2">
        <BackButton />
        <h1 class="flex-1 text-xl font-bold">词库</h1>
        <button
          type="button"
          class={selecting ? "btn-primary px-3" : "btn-outline px-3"}
          onClick={() => {
            setSelecting(!selecting);
            setSelected(new Set());
          }}
        >
          {selecting ? "已选 " + selected.size : "批量"}
        </button>
        <button type="button" class="btn-primary px-3" onClick={() => setAdding(true)}>
          <Plus size={16} /> 添加
        </button>
      </div>

      <TabBar label="词库分类" tabs={TABS.map(([key, label]) => ({ key, label }))} value={tab} onChange={setTab} />

      {tab === "list" ? (
        <>
          <div class="card flex flex-col gap-2">
            <div class="flex items-center justify-between">
              <span class="text-sm font-semibold">选择词库（可多选）</span>
              {levels.length ? (
                <button
                  type="button"
                  class="text-sm text-emerald-600 dark:text-emerald-400"
                  onClick={() => saveLevels([])}
                >
                  清除筛选
                </button>
              ) : null}
            </div>
            {counts.length === 0 ? (
              <div class="text-sm text-slate-500 dark:text-slate-400">暂无已导入的词库</div>
            ) : (
              <div class="flex flex-wrap gap-2" data-testid="level-chips">
                {counts.map((c) => {
                  const level = c.level ?? "";
                  const on = levels.includes(level);
                  const name = levelName(level);
                  return (
                    <span
                      key={level}
                      class={`inline-flex items-center rounded-full border text-sm ${
                        on
                          ? "border-emerald-500 bg-emerald-50 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300"
                          : "border-slate-300 dark:border-slate-600"
                      }`}
                    >
                      <button
                        type="button"
                        aria-pressed={on}
                        class="py-1 pr-1 pl-3"
                        onClick={() => saveLevels(toggleLevel(levels, level))}
                      >
                        {name}({c.count})
                      </button>
                      <button
                        type="button"
                        class="rounded-full p-1 pr-2 text-slate-400 hover:text-red-600"
                        title={"删除词库「" + name + "」"}
                        aria-label={"删除词库「" + name + "」"}
                        onClick={() => setConfirming(c)}
                      >
                        <X size={14} />
                      </button>
                    </span>
                  );
                })}
              </div>
            )}
          </div>

          <div class="flex flex-wrap gap-2">
            <input
              type="search"
              class={`${INPUT} min-w-0 flex-[2_1_10rem]`}
              placeholder="搜索..."
              aria-label="搜索"
              value={search}
              onInput={(e) => onSearch(e.currentTarget.value)}
            />
            <select
              class={`${INPUT} flex-[1_1_6rem]`}
              aria-label="状态"
              value={status}
              onChange={(e) => {
                const next = e.currentTarget.value as StatusFilter;
                const reloads = next === "paused" || status === "paused";
                setStatus(next);
                state.current = { ...state.current, status: next };
                if (reloads) loadList(search, levels, sort);
              }}
            >
              <option value="all">全部状态</option>
              <option value="learned">已掌握</option>
              <option value="new">未掌握</option>
              <option value="paused">已暂停</option>
            </select>
            <select
              class={`${INPUT} flex-[1_1_8rem]`}
              aria-label="排序"
              value={sort}
              onChange={(e) => onSort(e.currentTarget.value)}
            >
              {SORTS.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </div>

          {selecting && selected.size > 0 ? (
            <button
              type="button"
              class="btn self-start bg-red-600 text-white hover:bg-red-700"
              onClick={deleteSelected}
            >
              <Trash2 size={16} /> 删除选中
            </button>
          ) : null}

          {loading ? (
            <div class="flex flex-col gap-2" data-testid="words-loading">
              {[0, 1, 2, 3, 4].map((i) => (
                <Skeleton key={i} class="h-14" />
              ))}
            </div>
          ) : visible.length === 0 ? (
            <div class="card flex flex-col items-center gap-2 py-10 text-center" data-testid="words-empty">
              <div class="text-lg font-semibold">单词列表为空</div>
              <div class="text-slate-500 dark:text-slate-400">
                {status === "paused"
                  ? "没有被暂停的单词"
                  : levels.length
                    ? "当前筛选条件下没有单词"
                    : "还没有单词，先去导入词库吧"}
              </div>
              <button type="button" class="btn-primary mt-2" onClick={() => setTab("import")}>
                导入词库
              </button>
            </div>
          ) : (
            <div class="card flex flex-col gap-2 p-0">
              <div class="px-4 pt-4 text-sm font-semibold" data-testid="words-total">
                共 {visible.length} 个单词
              </div>
              <ul class="flex flex-col" data-testid="words-list">
                {visible.slice(0, shown).map((w) => (
                  <WordRow
                    key={w.id}
                    word={w}
                    selecting={selecting}
                    checked={selected.has(w.id)}
                    onCheck={() => {
                      const next = new Set(selected);
                      if (next.has(w.id)) next.delete(w.id);
                      else next.add(w.id);
                      setSelected(next);
                    }}
                    onDelete={() => void deleteOne(w.id)}
                  />
                ))}
              </ul>
              {shown < visible.length ? <MoreRows onMore={() => setShown((n) => n + ROW_STEP)} /> : null}
            </div>
          )}
        </>
      ) : null}

      {tab === "import" ? (
        <div class="card flex flex-col gap-2">
          <div class="font-semibold">可用词库</div>
          {catalogue.length === 0 ? (
            <div class="text-sm text-slate-500 dark:text-slate-400">暂无可用词库</div>
          ) : (
            <ul class="flex flex-col divide-y divide-slate-100 dark:divide-slate-800" data-testid="catalogue">
              {catalogue.map((entry) => (
                <li key={entry.filename} class="flex items-center gap-3 py-2">
                  <div class="min-w-0 flex-1">
                    <div class="font-medium">{listName(entry.filename, entry.display_name)}</div>
                    <div class="text-xs text-slate-500 dark:text-slate-400">
                      {entry.word_count} 词 · {entry.source}
                    </div>
                  </div>
                  <button
                    type="button"
                    class="btn-outline px-3 py-1"
                    disabled={importing === entry.filename}
                    aria-label={"导入 " + listName(entry.filename, entry.display_name)}
                    onClick={() => void importList(entry.filename)}
                  >
                    {importing === entry.filename ? <span class="animate-spin">⟳</span> : "导入"}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      ) : null}

      {tab === "textbook" ? <Textbooks /> : null}

      {tab === "article" ? (
        <div class="card flex flex-col gap-2">
          <div class="font-semibold">从文章中提取单词</div>
          <div class="text-sm text-slate-500 dark:text-slate-400">粘贴英文文章，自动提取新单词。</div>
          <textarea
            class={`${INPUT} min-h-40`}
            placeholder="粘贴英文文章..."
            aria-label="文章"
            value={article}
            onInput={(e) => setArticle(e.currentTarget.value)}
          />
          <button type="button" class="btn-primary self-start" disabled={article.trim() === ""} onClick={extract}>
            提取单词
          </button>
        </div>
      ) : null}

      {adding ? (
        <Dialog title="手动添加单词" onClose={() => setAdding(false)}>
          <form
            class="flex flex-col gap-2"
            onSubmit={(e) => {
              e.preventDefault();
              void addWord();
            }}
          >
            {(
              [
                ["english", "英文 *"],
                ["chinese", "中文 *"],
                ["phonetic", "音标"],
                ["part_of_speech", "词性"],
              ] as [keyof typeof EMPTY_FORM, string][]
            ).map(([field, placeholder], i) => (
              <input
                key={field}
                class={INPUT}
                placeholder={placeholder}
                aria-label={placeholder}
                autoFocus={i === 0}
                value={form[field]}
                onInput={(e) => setForm({ ...form, [field]: e.currentTarget.value })}
              />
            ))}
            <button type="submit" class="btn-primary">
              添加
            </button>
          </form>
        </Dialog>
      ) : null}

      {confirming ? (
        <Dialog title="确认删除词库" onClose={() => setConfirming(null)}>
          <p class="text-sm">{deleteLevelText(levelName(confirming.level), confirming.count)}</p>
          <div class="mt-4 flex justify-end gap-2">
            <button type="button" class="btn-outline" onClick={() => setConfirming(null)}>
              取消
            </button>
            <button
              type="button"
              class="btn bg-red-600 text-white hover:bg-red-700"
              onClick={() => void confirmDeleteLevel(confirming)}
            >
              确认删除
            </button>
          </div>
        </Dialog>
      ) : null}
    </div>
  );
}

function WordRow({
  word,
  selecting,
  checked,
  onCheck,
  onDelete,
}: {
  word: LibraryWord;
  selecting: boolean;
  checked: boolean;
  onCheck: () => void;
  onDelete: () => void;
}) {
  return (
    <li class="group flex items-center gap-3 border-t border-slate-100 px-4 py-2 dark:border-slate-800">
      {selecting ? (
        <input type="checkbox" checked={checked} onChange={onCheck} aria-label={"选择 " + word.english} />
      ) : null}
      <div class="min-w-0 flex-1">
        <div class="flex flex-wrap items-center gap-2">
          <Link
            href={`/word-detail?id=${word.id}`}
            class="font-semibold text-emerald-700 hover:underline dark:text-emerald-400"
          >
            <span lang="en">{word.english}</span>
          </Link>
          {word.part_of_speech ? <span class="text-xs text-slate-500">{posShares(word.part_of_speech)}</span> : null}
          {word.level ? (
            <span class={`badge ${levelTone(word.level)}`} title={word.level}>
              {levelName(word.level)}
            </span>
          ) : null}
        </div>
        <div class="truncate text-sm text-slate-500 dark:text-slate-400">{word.chinese}</div>
      </div>
      {isPaused(word) ? (
        <span class="badge bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200">已暂停</span>
      ) : (
        <span
          class={`badge ${
            word.is_learned === 1
              ? "bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300"
              : "bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300"
          }`}
        >
          {word.is_learned === 1 ? "已学" : "新词"}
        </span>
      )}
      {selecting ? null : (
        <button
          type="button"
          class="rounded-full p-1 text-slate-400 opacity-0 group-hover:opacity-100 hover:text-red-600 focus:opacity-100"
          title="删除"
          aria-label={"删除 " + word.english}
          onClick={onDelete}
        >
          <Trash2 size={16} />
        </button>
      )}
    </li>
  );
}

/** Adds rows when it scrolls into view (and on a click, for the keyboard). */
function MoreRows({ onMore }: { onMore: () => void }) {
  const ref = useRef<HTMLButtonElement>(null);
  const latest = useRef(onMore);
  latest.current = onMore;
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) latest.current();
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return (
    <button ref={ref} type="button" class="btn-secondary m-4" onClick={onMore}>
      显示更多
    </button>
  );
}

function Dialog({
  title,
  onClose,
  children,
}: {
  title: string;
  onClose: () => void;
  children: preact.ComponentChildren;
}) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div class="fixed inset-0 z-40 flex items-center justify-center bg-black/40 p-4" onClick={onClose}>
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        class="card w-full max-w-sm shadow-xl"
        onClick={(e) => e.stopPropagation()}
      >
        <div class="mb-3 flex items-center justify-between">
          <h2 class="font-semibold">{title}</h2>
          <button type="button" class="rounded-full p-1 text-slate-500" aria-label="关闭" onClick={onClose}>
            <X size={18} />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}

function Textbooks() {
  const [editions, setEditions] = useState<TextbookCatalogue | null>(null);
  const [open, setOpen] = useState<string | null>(null);
  const [grade, setGrade] = useState<string | null>(null);
  const [importing, setImporting] = useState<string | null>(null);
  useEffect(() => {
    invoke("textbookLists").then(
      (list) => setEditions(listOf(list)),
      () => setEditions([]),
    );
  }, []);
  async function importUnit(filename: string, unit: string): Promise<void> {
    setImporting(filename + "/" + unit);
    try {
      const r = await invoke("textbookImport", filename, unit);
      notify("已导入 " + (r.success ? r.count : 0) + " 个单词", "success");
    } catch {
      notify("导入失败", "error");
    }
    setImporting(null);
  }
  if (editions === null) return <Skeleton class="h-24" />;
  if (editions.length === 0) return <div class="card text-sm text-slate-500 dark:text-slate-400">暂无教材词库</div>;
  return (
    <div class="flex flex-col gap-3">
      {editions.map((ed) => (
        <div key={ed.edition} class="card flex flex-col gap-2">
          <button
            type="button"
            class="flex items-center gap-2 text-left font-semibold"
            aria-expanded={open === ed.edition}
            onClick={() => setOpen(open === ed.edition ? null : ed.edition)}
          >
            {open === ed.edition ? <ChevronDown size={16} /> : <ChevronRight size={16} />}
            <span class="flex-1">{ed.edition}</span>
            <span class="text-sm font-normal text-slate-500">{ed.grades.length} 个年级</span>
          </button>
          {open === ed.edition
            ? ed.grades.map((g) => (
                <div key={g.filename} class="rounded-xl border border-slate-100 dark:border-slate-800">
                  <button
                    type="button"
                    class="flex w-full items-center gap-2 px-3 py-2 text-left text-sm"
                    aria-expanded={grade === g.filename}
                    onClick={() => setGrade(grade === g.filename ? null : g.filename)}
                  >
                    {grade === g.filename ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
                    {g.grade} — {g.total_words} 词 · {g.unit_count} 单元
                  </button>
                  {grade === g.filename
                    ? Array.from({ length: g.unit_count }, (_, k) => k + 1).map((i) => (
                        <div key={i} class="flex items-center justify-between px-3 py-1 text-sm">
                          <span>第 {i} 单元</span>
                          <button
                            type="button"
                            class="btn-outline px-3 py-1"
                            disabled={importing === g.filename + "/unit" + i}
                            onClick={() => void importUnit(g.filename, "unit" + i)}
                          >
                            {importing === g.filename + "/unit" + i ? <span class="animate-spin">⟳</span> : "导入"}
                          </button>
                        </div>
                      ))
                    : null}
                </div>
              ))
            : null}
        </div>
      ))}
    </div>
  );
}
