// Card "版本与更新": the program version, the update check, and the dialog of an offer.
import { useEffect, useState } from "preact/hooks";
import { notify } from "../../frame/notices";
import { checkUpdate, installUpdate, programVersion, type UpdateOffer } from "./shell";

export function VersionCard() {
  const [version, setVersion] = useState("");
  const [offer, setOffer] = useState<UpdateOffer | null>(null);
  const [checking, setChecking] = useState(false);
  const [downloading, setDownloading] = useState(false);
  useEffect(() => {
    programVersion().then((v) => setVersion(v ?? ""));
  }, []);

  const check = async () => {
    setChecking(true);
    try {
      const found = await checkUpdate();
      if (found) setOffer(found);
      else notify("已是最新版本", "success");
    } catch (e) {
      const reason = e instanceof Error ? e.message : "";
      notify(
        /not configured/.test(reason) ? "检查更新失败（桌面端可用）：未配置更新地址" : "检查更新失败（桌面端可用）",
        "error",
      );
    } finally {
      setChecking(false);
    }
  };

  const install = async () => {
    setDownloading(true);
    try {
      const again = await checkUpdate();
      if (!again) {
        setOffer(null);
        notify("已是最新版本", "success");
        return;
      }
      notify("正在下载...", "info");
      const done = await installUpdate(again.handle);
      setOffer(null);
      notify(done.restart ? `已安装 v${done.version ?? again.version}，请重新启动 Lexiwell` : "更新已安装", "success");
    } catch {
      notify("下载失败", "error");
    } finally {
      setDownloading(false);
    }
  };

  return (
    <section class="card" data-testid="version-card">
      <h2 class="mb-3 font-semibold">版本与更新</h2>
      <div class="flex items-center justify-between gap-3">
        <div>
          <div class="text-sm text-slate-500 dark:text-slate-400">当前版本</div>
          <div class="font-mono text-lg" data-testid="version">
            v{version || "1.0.0"}
          </div>
        </div>
        <button type="button" class="btn-outline" onClick={check} disabled={checking}>
          {checking ? "检查中..." : "检查更新"}
        </button>
      </div>
      {offer ? (
        <div
          class="fixed inset-0 z-40 flex items-center justify-center bg-black/40 p-4"
          role="dialog"
          aria-modal="true"
          aria-labelledby="update-title"
          onKeyDown={(e) => e.key === "Escape" && !downloading && setOffer(null)}
        >
          <div class="card w-full max-w-sm">
            <h3 id="update-title" class="mb-2 font-semibold">
              发现新版本 v{offer.version}
            </h3>
            <div class="mb-4 max-h-48 overflow-y-auto text-sm whitespace-pre-wrap text-slate-600 dark:text-slate-300">
              {offer.notes ? offer.notes : "暂无更新说明"}
            </div>
            <div class="flex justify-end gap-2">
              <button type="button" class="btn-outline" onClick={() => setOffer(null)} disabled={downloading}>
                关闭
              </button>
              <button type="button" class="btn-primary" onClick={install} disabled={downloading} autoFocus>
                {downloading ? "下载中..." : "更新"}
              </button>
            </div>
          </div>
        </div>
      ) : null}
    </section>
  );
}
