#pragma once
// Backups of the learner's database: the backup file, the automatic backups taken before every
// import and restore (at most seven, newest first, under "vocab_auto_backups" in the key-value
// store), restoring either, and the reset of the learning history.

#include "core/base/rng.h"
#include "core/store/store.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace core {

inline constexpr const char* kAutoBackupsKey = "vocab_auto_backups";
inline constexpr size_t kAutoBackupCap = 7;

// Counts the words of the study scope (a module above the Store knows the scope).
using WordCounter = std::function<std::int64_t(Store&)>;

// The backup record of the open database, keys in file order; runs the migration pass and the
// validation first.
json backupRecord(Store& store, const std::string& reason, const WordCounter& count_words);

// The stored automatic backups without their images, newest first; a missing or unreadable
// list is empty.
std::vector<json> autoBackupDetails(KvStore& kv);
// Takes an automatic backup and puts it in front of the list, dropping entries beyond seven.
// Returns the entry, or null when no database is open (nothing stored).
json createAutoBackup(Store& store, Rng& rng, const std::string& reason, const WordCounter& count_words);
// The two halves of createAutoBackup: the entry of the open database (null when none is open),
// and putting entries (newest first) in front of the stored list.
json makeAutoBackup(Store& store, Rng& rng, const std::string& reason, const WordCounter& count_words);
void prependAutoBackups(KvStore& kv, const std::vector<json>& newest_first);

json listAutoBackups(KvStore& kv);
bool deleteAutoBackup(KvStore& kv, const std::string& id);

json backupData(Store& store, const WordCounter& count_words);
// The Base64 image a backup file text carries; throws "invalid backup" or "unsupported backup
// kind" without changing anything.
std::string backupImage(const std::string& text);
// Restores from a backup file text or from the automatic backup `id`. The image is checked,
// migrated and validated before anything changes; a refused image leaves the database, the
// stored image and the automatic-backup list as they were.
json restoreBackup(Store& store, Rng& rng, const std::string& text, const WordCounter& count_words);
json restoreAutoBackup(Store& store, Rng& rng, const std::string& id, const WordCounter& count_words);

// Deletes the learning history (reviews, log, daily counters, wrong words) and the screens'
// records, the automatic backups included; words and settings stay.
json resetAllData(Store& store);

}  // namespace core
