#pragma once
// The writer of automatic backups on the core's background thread.

#include "core/runtime/core.h"
#include "core/store/backups.h"

#include <mutex>
#include <vector>

namespace core {

// Stores automatic backups after the operation that took them has answered: the list holds
// whole images, and rewriting it costs far more than a small import. The write runs on the
// core's background thread; every reader of the list calls flush() first, so it never sees the
// list without an entry already taken. An entry not yet written when the process is killed is
// lost (the import itself is not).
class AutoBackupWriter {
public:
    explicit AutoBackupWriter(Core& core);
    void add(json entry);
    void flush();

private:
    Core& core_;
    std::mutex mutex_;
    std::vector<json> queued_;  // oldest first
};

}  // namespace core
