/*
 * Queues automatic backup entries under a mutex and writes them on the core's background thread.
 * flush reverses the oldest-first queue so prependAutoBackups receives the newest entry first.
 */
#include "core/runtime/auto_backup_writer.h"

namespace core {

AutoBackupWriter::AutoBackupWriter(Core& core) : core_(core) {}

void AutoBackupWriter::add(json entry) {
    if (entry.is_null()) return;
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(entry));
    }
    core_.start_background([this](Core&) { flush(); });
}

void AutoBackupWriter::flush() {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) return;
    std::vector<json> newest_first(queued_.rbegin(), queued_.rend());
    queued_.clear();
    prependAutoBackups(core_.kv(), newest_first);
}

}  // namespace core
