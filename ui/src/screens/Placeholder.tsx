// Screens that are not built yet: a plain page inside the frame.
import { Construction } from "lucide-preact";
import type { ComponentChildren } from "preact";
import { BackButton, Link } from "../components/ui";
import { ThemeSwitch } from "../frame/theme";
import { NavEditor } from "../frame/NavEditor";

const TITLES: Record<string, string> = {
  "/words": "词库",
  "/progress": "进度",
  "/settings": "设置",
  "/report": "学习报告",
  "/reading": "文章学词",
  "/lookup": "跨屏取词",
  "/vocabulary-test": "词汇量测试",
  "/analysis": "学习分析",
  "/word-detail": "单词详情",
  "/quiz": "测验",
  "/wrong-words": "错题本",
};

/** True for the address of a screen that exists but is not built yet. */
export function isPlannedScreen(path: string): boolean {
  return Object.prototype.hasOwnProperty.call(TITLES, path);
}

function Page({ title, children }: { title: string; children?: ComponentChildren }) {
  return (
    <div class="flex flex-col gap-4" data-testid="placeholder">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">{title}</h1>
      </header>
      <div class="card flex flex-col items-center gap-2 py-10 text-center text-slate-500 dark:text-slate-400">
        <Construction size={36} />
        <div>此页面正在建设中</div>
      </div>
      {children}
    </div>
  );
}

export function Placeholder({ path }: { path: string }) {
  return <Page title={TITLES[path] ?? "Lexiwell"} />;
}

/** "/settings" until the settings screen exists: the theme switch lives here meanwhile. */
export function SettingsPlaceholder() {
  return (
    <Page title="设置">
      <ThemeSwitch />
      <Link href="/walkman" class="card text-center text-sm text-emerald-700 dark:text-emerald-400">
        随身听
      </Link>
      <Link href="/settings/about" class="card text-center text-sm text-emerald-700 dark:text-emerald-400">
        关于 · 导航栏定制
      </Link>
    </Page>
  );
}

/** "/settings/about": reached only by address; the navigation editor. */
export function AboutPage() {
  return (
    <div class="flex flex-col gap-4">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">关于</h1>
      </header>
      <NavEditor />
    </div>
  );
}
