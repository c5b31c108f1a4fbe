// Operations of the Store and the settings: databaseMeta, the three settings records, backups,
// the reset and the health report. The Store is the lowest layer and knows nothing of the
// operation table or of the modules above it, so its adapters live here.

#include "core/library/dictionaries.h"
#include "core/library/word_lists.h"
#include "core/progress/stats.h"
#include "core/runtime/auto_backup_writer.h"
#include "core/runtime/handlers.h"
#include "core/store/backups.h"
#include "core/store/health.h"
#include "core/store/settings.h"

namespace core::ops {

namespace {

std::int64_t scoped_words(Store& store) { return store.is_open() ? scopedWordCount(store) : 0; }

// The automatic backups as the learner took them: what imports queued is written first.
Store& with_backups(Core& c) {
    c.service<AutoBackupWriter>().flush();
    return c.store();
}

// A settings record from the store's settings values.
template <class Record>
Record settings_record(const json& values) {
    Record out;
    rec::read_row(values, out);
    return out;
}

}  // namespace

json databaseMeta(Core& c) { return c.store().meta(); }
rec::Settings getSettings(Core& c) { return settings_record<rec::Settings>(core::getSettings(c.store())); }
rec::FullSettings getFullSettings(Core& c) {
    return settings_record<rec::FullSettings>(core::getFullSettings(c.store()));
}
rec::FullSettings updateFullSettings(Core& c, const args::updateFullSettings& a) {
    return settings_record<rec::FullSettings>(core::updateFullSettings(c.store(), a.values));
}

json backupData(Core& c) { return core::backupData(c.store(), scoped_words); }
json restoreBackup(Core& c, const args::restoreBackup& a) {
    return core::restoreBackup(with_backups(c), c.rng(), a.text, scoped_words);
}
json listAutoBackups(Core& c) { return core::listAutoBackups(with_backups(c).kv()); }
json restoreAutoBackup(Core& c, const args::restoreAutoBackup& a) {
    return core::restoreAutoBackup(with_backups(c), c.rng(), a.backup_id, scoped_words);
}
json deleteAutoBackup(Core& c, const args::deleteAutoBackup& a) {
    return core::deleteAutoBackup(with_backups(c).kv(), a.backup_id);
}
json resetAllData(Core& c) { return core::resetAllData(with_backups(c)); }

json healthStatus(Core& c) {
    HealthInputs in;
    in.word_count = scoped_words(with_backups(c));
    try {
        in.ecdict_available = !dictionaries(c).ecdictLookup("apple").is_null();
    } catch (...) {
        in.ecdict_available = false;  // a missing dictionary is a warning, never a failure
    }
    in.word_lists_available = static_cast<std::int64_t>(core::getWordListsData().size());
    in.local_storage_keys = static_cast<std::int64_t>(c.kv().key_count());
    in.damage = c.store().damage();
    return core::healthStatus(c.store(), in);
}

// Whether the stored database could not be opened, for the notice on home: the reason, where
// the damaged copy is kept, and how many automatic backups could replace it.
rec::StorageDamage storageDamage(Core& c) {
    const std::string& damage = with_backups(c).damage();
    rec::StorageDamage out{!damage.empty(), damage, std::nullopt, 0};
    if (!damage.empty()) {
        out.damaged_image_key = kDamagedImageKey;
        out.auto_backup_count = static_cast<std::int64_t>(core::listAutoBackups(c.kv())["backups"].size());
    }
    return out;
}

}  // namespace core::ops
