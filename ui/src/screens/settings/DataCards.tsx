// The data cards of the settings screen: backup and restore, import and export, the health
// check, the automatic backups and the reset.
import { useRef, useState } from "preact/hooks";
import { CircleCheck, RefreshCw, TriangleAlert, X } from "lucide-preact";
import { invoke } from "../../lib/core";
import { navigate } from "../../lib/router";
import { notify } from "../../frame/notices";
import type { AutoBackupSummary, HealthReport } from "../../lib/types";
import { Skeleton } from "../../components/ui";
import {
  backupFile,
  backupNotice,
  decodeFileBytes,
  exportFile,
  fileImportNotice,
  KIND_LABEL,
  levelTag,
  localDateTime,
  PASTE_PLACEHOLDER,
  pasteKind,
  skippedNote,
  type ImportKind,
} from "./lib";
import { readChosenFile, saveText } from "./shell";

const RELOAD_MS = 800;

function reason(e: unknown): string {
  return e instanceof Error && e.message ? e.message : "";
}

/** Saves the backup file; the notice says which file was written. Returns false on failure. */
async function saveBackup(): Promise<boolean> {
  try {
    const r = await invoke("backupData");
    if (!r.success || !r.payload) throw new Error("empty");
    const file = backupFile(new Date());
    saveText(r.payload, file.name, file.type);
    notify(`${backupNotice(r.word_count, r.size)} · 已保存 ${file.name}`, "success");
    return true;
  } catch {
    notify("备份失败", "error");
    return false;
  }
}

function reloadSoon(): void {
  setTimeout(() => location.reload(), RELOAD_MS);
}

const ACCEPT: Record<ImportKind, string> = {
  csv: ".csv,text/csv",
  json: ".json,application/json",
  anki: ".tsv,.txt,text/tab-separated-values,text/plain",
};

export function DataCard() {
  const [tag, setTag] = useState("custom");
  const [paste, setPaste] = useState("");
  const [busy, setBusy] = useState(false);
  const restoreInput = useRef<HTMLInputElement>(null);

  const restore = async (file: File | undefined) => {
    if (!file) return;
    try {
      const r = await invoke("restoreBackup", await file.text());
      notify(`恢复成功：${r.word_count} 个单词`, "success");
      reloadSoon();
    } catch (e) {
      notify(`恢复失败，请选择 Lexiwell 备份 JSON${reason(e) ? `（${reason(e)}）` : ""}`, "error");
    } finally {
      if (restoreInput.current) restoreInput.current.value = "";
    }
  };

  const runImport = async (kind: ImportKind, text: string) => {
    const level = levelTag(tag);
    if (kind === "csv") return invoke("importCsv", text, level);
    if (kind === "json") return invoke("importJson", text, level);
    return invoke("importAnkiTsv", text, level);
  };

  const importFile = async (kind: ImportKind, input: HTMLInputElement) => {
    const file = input.files?.[0];
    if (!file) return;
    setBusy(true);
    try {
      const r = await runImport(kind, await readChosenFile(file, decodeFileBytes));
      notify(fileImportNotice(kind, r), "success");
    } catch {
      notify(`${KIND_LABEL[kind]} 导入失败，请检查文件格式`, "error");
    } finally {
      setBusy(false);
      input.value = ""; // the same file may be chosen again
    }
  };

  const importPaste = async () => {
    setBusy(true);
    try {
      const r = await runImport(pasteKind(paste), paste);
      notify(`粘贴导入完成：新增 ${r.count} 个单词${skippedNote(r)}`, "success");
      setPaste("");
    } catch {
      notify("粘贴导入失败，请使用 CSV 或 JSON 格式", "error");
    } finally {
      setBusy(false);
    }
  };

  const exportAs = async (kind: ImportKind) => {
    setBusy(true);
    try {
      const file = exportFile(kind, new Date());
      if (kind === "csv") {
        saveText((await invoke("exportCsv")).csv, file.name, file.type);
        notify(`CSV 已导出 · 已保存 ${file.name}`, "success");
      } else if (kind === "json") {
        const r = await invoke("exportJson");
        saveText(r.json, file.name, file.type);
        notify(`JSON 已导出，共 ${r.count} 个单词 · 已保存 ${file.name}`, "success");
      } else {
        const r = await invoke("exportAnkiTsv");
        saveText(r.tsv, file.name, file.type);
        notify(`Anki TSV 已导出，共 ${r.count} 个单词 · 已保存 ${file.name}`, "success");
      }
    } catch {
      notify("导出失败", "error");
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="card flex flex-col gap-4" data-testid="data-card">
      <h2 class="font-semibold">数据管理</h2>
      <div class="grid grid-cols-2 gap-2">
        <button type="button" class="btn-primary" onClick={saveBackup}>
          备份数据库
        </button>
        <label class="btn-outline cursor-pointer focus-within:ring-2 focus-within:ring-emerald-500">
          从备份恢复
          <input
            ref={restoreInput}
            type="file"
            accept=".json,application/json"
            class="sr-only"
            data-testid="restore-file"
            onChange={(e) => restore((e.currentTarget as HTMLInputElement).files?.[0])}
          />
        </label>
      </div>
      <div class="flex flex-col gap-2">
        <h3 class="text-sm font-medium text-slate-600 dark:text-slate-300">导入 / 导出单词</h3>
        <input
          type="text"
          class="rounded-xl border border-slate-300 bg-transparent px-3 py-2 text-sm dark:border-slate-600"
          placeholder="词库标签（如 gaokao）"
          aria-label="词库标签"
          value={tag}
          onInput={(e) => setTag((e.currentTarget as HTMLInputElement).value || "custom")}
        />
        <div class="grid grid-cols-3 gap-2">
          {(["csv", "json", "anki"] as const).map((kind) => (
            <label
              key={kind}
              class={`btn-outline cursor-pointer focus-within:ring-2 focus-within:ring-emerald-500 ${busy ? "pointer-events-none opacity-50" : ""}`}
            >
              {kind === "anki" ? "Anki" : KIND_LABEL[kind]}
              <input
                type="file"
                accept={ACCEPT[kind]}
                class="sr-only"
                disabled={busy}
                data-testid={`import-${kind}`}
                onChange={(e) => importFile(kind, e.currentTarget as HTMLInputElement)}
              />
            </label>
          ))}
          {(["csv", "json", "anki"] as const).map((kind) => (
            <button key={kind} type="button" class="btn-secondary" disabled={busy} onClick={() => exportAs(kind)}>
              {kind === "csv" ? "导出CSV" : kind === "json" ? "导出JSON" : "导出Anki"}
            </button>
          ))}
        </div>
        <details class="rounded-xl border border-slate-200 px-3 py-2 dark:border-slate-700">
          <summary class="cursor-pointer text-sm">粘贴导入</summary>
          <textarea
            class="mt-2 h-28 w-full rounded-xl border border-slate-300 bg-transparent p-2 font-mono text-xs dark:border-slate-600"
            placeholder={PASTE_PLACEHOLDER}
            aria-label="粘贴内容"
            value={paste}
            onInput={(e) => setPaste((e.currentTarget as HTMLTextAreaElement).value)}
          />
          <button
            type="button"
            class="btn-primary mt-2 w-full"
            disabled={busy || paste.trim() === ""}
            onClick={importPaste}
          >
            导入粘贴内容
          </button>
        </details>
      </div>
    </section>
  );
}

const TONE: Record<string, string> = {
  ok: "bg-emerald-100 text-emerald-700 dark:bg-emerald-500/20 dark:text-emerald-300",
  warn: "bg-amber-100 text-amber-700 dark:bg-amber-500/20 dark:text-amber-300",
  error: "bg-red-100 text-red-700 dark:bg-red-500/20 dark:text-red-300",
};

export function HealthCard({ onRestoreLatest }: { onRestoreLatest?: () => void }) {
  const [report, setReport] = useState<HealthReport | null>(null);
  const [running, setRunning] = useState(false);
  const run = async () => {
    setRunning(true);
    try {
      setReport(await invoke("healthStatus"));
    } catch {
      notify("健康检查失败", "error");
    } finally {
      setRunning(false);
    }
  };
  return (
    <section class="card flex flex-col gap-3" data-testid="health-card">
      <h2 class="font-semibold">系统诊断</h2>
      <div class="flex items-center justify-between">
        <span class="text-sm font-medium">健康检查</span>
        <button type="button" class="btn-outline" onClick={run} disabled={running}>
          <RefreshCw size={16} class={running ? "animate-spin" : ""} />
          {running ? "检查中..." : "运行"}
        </button>
      </div>
      {running ? (
        <Skeleton class="h-24" />
      ) : !report ? (
        <p class="text-sm text-slate-500 dark:text-slate-400">点击"运行"执行健康检查</p>
      ) : (
        <div class="flex flex-col gap-3" data-testid="health-result">
          <div class="flex items-center gap-2">
            {report.ok ? (
              <CircleCheck size={18} class="text-emerald-600" />
            ) : (
              <TriangleAlert size={18} class="text-red-600" />
            )}
            <span class="flex-1">{report.ok ? "状态正常" : "存在问题"}</span>
            <span class={`badge ${report.ok ? TONE.ok : TONE.error}`}>{report.ok ? "OK" : "ERROR"}</span>
          </div>
          {report.database.error ? (
            <div class="rounded-xl bg-red-50 p-3 text-sm text-red-700 dark:bg-red-500/10 dark:text-red-300">
              <p>数据库无法打开，原数据已原样保留（{report.storage.damaged_image_key}）。</p>
              <p class="mt-1 break-words text-xs">{report.database.error}</p>
              {onRestoreLatest && report.storage.auto_backup_count > 0 ? (
                <button type="button" class="btn-primary mt-2" onClick={onRestoreLatest}>
                  恢复最近的自动备份
                </button>
              ) : null}
            </div>
          ) : null}
          <div class="grid grid-cols-3 gap-2 text-center">
            {(
              [
                ["单词", String(report.database.word_count)],
                ["复习记录", String(report.database.review_log_count)],
                ["本地 DB", `${report.storage.local_db_size_kb}KB`],
              ] as const
            ).map(([label, value]) => (
              <div key={label} class="rounded-xl bg-slate-50 p-2 dark:bg-slate-800">
                <div class="text-lg font-semibold">{value}</div>
                <div class="text-xs text-slate-500 dark:text-slate-400">{label}</div>
              </div>
            ))}
          </div>
          {report.checks.length ? (
            <details>
              <summary class="cursor-pointer text-sm">查看全部检查项 ({report.checks.length})</summary>
              <ul class="mt-2 flex flex-col gap-2">
                {report.checks.map((c) => (
                  <li key={c.name} class="flex items-start gap-2 text-sm">
                    <div class="min-w-0 flex-1">
                      <div class="font-medium">{c.name}</div>
                      <div class="break-words text-slate-500 dark:text-slate-400">{c.message}</div>
                    </div>
                    <span class={`badge ${TONE[c.status] ?? TONE.warn}`}>{c.status.toUpperCase()}</span>
                  </li>
                ))}
              </ul>
            </details>
          ) : null}
        </div>
      )}
    </section>
  );
}

export async function restoreAuto(id: string): Promise<void> {
  try {
    const r = await invoke("restoreAutoBackup", id);
    notify(`已从自动备份恢复：${r.word_count} 个单词`, "success");
    reloadSoon();
  } catch (e) {
    notify(`自动备份恢复失败${reason(e) ? `（${reason(e)}）` : ""}`, "error");
  }
}

export function AutoBackupCard({
  backups,
  onDeleted,
}: {
  backups: AutoBackupSummary[];
  onDeleted: (id: string) => void;
}) {
  if (!backups.length) return null;
  const remove = async (id: string) => {
    try {
      if (!(await invoke("deleteAutoBackup", id))) throw new Error("not found");
      notify("已删除", "success");
      onDeleted(id);
    } catch {
      notify("删除失败", "error");
    }
  };
  return (
    <section class="card" data-testid="auto-backups">
      <h2 class="mb-2 font-semibold">自动备份</h2>
      <ul class="divide-y divide-slate-100 dark:divide-slate-800">
        {backups.map((b) => (
          <li key={b.id} class="flex items-center gap-2 py-2">
            <div class="min-w-0 flex-1">
              <div class="truncate font-mono text-sm">{b.reason}</div>
              <div class="text-xs text-slate-500 dark:text-slate-400">
                {b.word_count} 词 · {b.size_kb}KB · {localDateTime(b.created_at)}
              </div>
            </div>
            <button type="button" class="btn-outline px-3 py-1" onClick={() => restoreAuto(b.id)}>
              恢复
            </button>
            <button
              type="button"
              class="rounded-full p-2 text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-800"
              aria-label="删除此自动备份"
              title="删除"
              onClick={() => remove(b.id)}
            >
              <X size={16} />
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}

export function ResetButton() {
  const [open, setOpen] = useState(false);
  const [running, setRunning] = useState(false);
  const confirm = async () => {
    setRunning(true);
    try {
      await invoke("resetData");
      setOpen(false);
      navigate("/", true);
    } catch {
      notify("重置失败", "error");
    } finally {
      setRunning(false);
    }
  };
  return (
    <>
      <button
        type="button"
        class="btn w-full border border-red-300 text-red-600 hover:bg-red-50 dark:border-red-500/50 dark:text-red-400 dark:hover:bg-red-500/10"
        onClick={() => setOpen(true)}
      >
        重置学习数据
      </button>
      {open ? (
        <div
          class="fixed inset-0 z-40 flex items-center justify-center bg-black/40 p-4"
          role="dialog"
          aria-modal="true"
          aria-labelledby="reset-title"
          onKeyDown={(e) => e.key === "Escape" && !running && setOpen(false)}
        >
          <div class="card w-full max-w-sm">
            <h3 id="reset-title" class="mb-2 font-semibold">
              确认重置
            </h3>
            <p class="mb-2 text-sm">将删除所有学习记录，保留单词。此操作不可撤销。</p>
            <p class="mb-4 text-xs text-slate-500 dark:text-slate-400">
              自动备份也会一并删除，建议先保存一份备份文件。
            </p>
            <div class="flex flex-wrap justify-end gap-2">
              <button type="button" class="btn-outline" onClick={() => setOpen(false)} disabled={running} autoFocus>
                取消
              </button>
              <button type="button" class="btn-secondary" onClick={saveBackup} disabled={running}>
                先备份到文件
              </button>
              <button
                type="button"
                class="btn bg-red-600 text-white hover:bg-red-700"
                onClick={confirm}
                disabled={running}
              >
                确认重置
              </button>
            </div>
          </div>
        </div>
      ) : null}
    </>
  );
}
