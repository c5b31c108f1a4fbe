// The web-application side of the frame: the offline cache script, the application
// description and the install offer. Only a page served over http(s) (browser mode) takes part;
// the desktop window's private scheme has none of these.
import { useEffect, useState } from "preact/hooks";
import { Download, X } from "lucide-preact";
import { kv } from "../lib/kv";

const DISMISSED_KEY = "pwa_install_dismissed";

interface InstallPrompt extends Event {
  prompt(): Promise<unknown>;
  userChoice?: Promise<unknown>;
}

export function isBrowserMode(): boolean {
  return location.protocol === "http:" || location.protocol === "https:";
}

/** Registers the offline cache and links the application description; failures are ignored. */
export function registerWebApp(): void {
  if (!isBrowserMode()) return;
  if (!document.querySelector('link[rel="manifest"]')) {
    const link = document.createElement("link");
    link.rel = "manifest";
    link.href = "/manifest.webmanifest";
    document.head.appendChild(link);
  }
  if ("serviceWorker" in navigator) navigator.serviceWorker.register("/sw.js").catch(() => {});
}

function standalone(): boolean {
  return window.matchMedia?.("(display-mode: standalone)").matches ?? false;
}

export function InstallOffer() {
  const [offer, setOffer] = useState<InstallPrompt | null>(null);
  const [dismissed, setDismissed] = useState(true);
  useEffect(() => {
    if (!isBrowserMode()) return;
    void kv.read(DISMISSED_KEY).then((v) => setDismissed(v === "true"));
    const keep = (e: Event) => {
      e.preventDefault();
      setOffer(e as InstallPrompt);
    };
    window.addEventListener("beforeinstallprompt", keep);
    return () => window.removeEventListener("beforeinstallprompt", keep);
  }, []);
  if (!offer || dismissed || standalone()) return null;
  const install = async () => {
    try {
      await offer.prompt();
      await offer.userChoice;
    } catch {
      // whatever the answer, the card goes
    }
    setOffer(null);
  };
  const close = () => {
    kv.write(DISMISSED_KEY, "true").catch(() => {});
    setDismissed(true);
  };
  return (
    <div class="fixed inset-x-0 bottom-20 z-40 px-4">
      <div class="card mx-auto flex max-w-[640px] items-center gap-3 shadow-lg">
        <Download size={24} class="shrink-0 text-emerald-600" />
        <div class="min-w-0 flex-1">
          <div class="font-semibold">安装Lexiwell</div>
          <div class="text-sm text-slate-500 dark:text-slate-400">添加到桌面或手机主屏幕，打开更像 App。</div>
        </div>
        <button type="button" class="btn-primary" onClick={install}>
          安装
        </button>
        <button type="button" class="p-1 text-slate-400" aria-label="关闭安装提示" title="关闭安装提示" onClick={close}>
          <X size={18} />
        </button>
      </div>
    </div>
  );
}
