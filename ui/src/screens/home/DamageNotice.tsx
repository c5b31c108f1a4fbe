// The notice home shows when the stored database could not be opened: what happened, that the
// damaged copy is kept, and a way back (the newest automatic backup, or the data tools).
import { useEffect, useState } from "preact/hooks";
import { invoke } from "../../lib/core";
import { navigate } from "../../lib/router";
import type { StorageDamage } from "../../lib/types";
import { restoreAuto } from "../settings/DataCards";

export function DamageNotice() {
  const [damage, setDamage] = useState<StorageDamage | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    let alive = true;
    invoke("storageDamage")
      .then((d) => alive && setDamage(d))
      .catch(() => {
        // Home shows its own error when the core does not answer.
      });
    return () => {
      alive = false;
    };
  }, []);
  if (!damage?.damaged) return null;

  const restoreLatest = async () => {
    setBusy(true);
    try {
      const newest = (await invoke("listAutoBackups")).backups[0];
      if (newest) await restoreAuto(newest.id);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div
      class="card flex flex-col gap-2 border-red-200 bg-red-50 text-red-800 dark:border-red-500/30 dark:bg-red-500/10 dark:text-red-200"
      role="alert"
      data-testid="home-damage"
    >
      <div class="font-semibold">数据库无法打开</div>
      <p class="text-sm">
        原数据已原样保留（{damage.damaged_image_key}），现在显示的是一个空词库。可以从自动备份或备份文件恢复。
      </p>
      <p class="break-words text-xs opacity-80">{damage.error}</p>
      <div class="flex flex-wrap gap-2">
        {damage.auto_backup_count > 0 ? (
          <button type="button" class="btn-primary" disabled={busy} onClick={restoreLatest}>
            恢复最近的自动备份
          </button>
        ) : null}
        <button type="button" class="btn-secondary" onClick={() => navigate("/settings?tab=about")}>
          备份与恢复
        </button>
      </div>
    </div>
  );
}
