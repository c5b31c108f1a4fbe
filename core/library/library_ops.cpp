// Operations of the word library: the learner's words, the built-in lists and the dictionaries.

#include "core/base/json_rows.h"
#include "core/library/dictionaries.h"
#include "core/library/enrichment.h"
#include "core/library/import_export.h"
#include "core/library/word_lists.h"
#include "core/library/words.h"
#include "core/progress/stats.h"
#include "core/runtime/auto_backup_writer.h"
#include "core/runtime/handlers.h"
#include "core/store/backups.h"

namespace core::ops {

// Each operation unpacks its arguments and hands the core's store, clock, assets, key-value store
// or dictionaries to the matching library function.
std::vector<rec::LibraryWord> getWords(Core& c, const args::getWords& a) {
    return core::getWords(c.store(), a.search, a.levels, a.page, a.sort, a.page_size);
}
std::vector<rec::AllWordsRow> getAllWords(Core& c, const args::getAllWords& a) {
    return core::getAllWords(c.store(), a.levels, a.status, a.sort);
}
std::vector<rec::NewWord> getNewWords(Core& c, const args::getNewWords& a) {
    // Today's day key comes from the core's clock, so which words count as new depends on that
    // clock.
    return core::getNewWords(c.store(), c.clock().day_key(), a.levels);
}
json addWord(Core& c, const args::addWord& a) { return core::addWord(c.store(), a.word); }
json deleteWord(Core& c, const args::deleteWord& a) { return core::deleteWord(c.store(), a.word_id); }
json bulkDelete(Core& c, const args::bulkDelete& a) { return core::bulkDelete(c.store(), a.word_ids); }
json deleteLevel(Core& c, const args::deleteLevel& a) { return core::deleteLevel(c.store(), a.level); }
json importText(Core& c, const args::importText& a) { return core::importText(c.store(), a.text); }
json wordFamily(Core& c, const args::wordFamily& a) {
    // The dictionary lookup is passed as a callback, so `wordFamily` decides which words to look
    // up and when.
    return core::wordFamily(c.store(), a.word_id,
                            [&](const std::string& word) { return dictionaries(c).lookupGptWord(word); });
}
std::optional<rec::WordDetail> wordDetail(Core& c, const args::wordDetail& a) {
    return core::wordDetail(c.store(), a.word_id);
}

// Needs no core state: the catalogue is fixed.
json getWordListsData(Core&) { return core::getWordListsData(); }
json importWordList(Core& c, const args::importWordList& a) {
    return core::importWordList(c.store(), c.assets(), a.file);
}
json importStatus(Core& c) { return core::importStatus(c); }
json getTextbookLists(Core& c) { return core::getTextbookLists(c.assets()); }
json textbookImport(Core& c, const args::textbookImport& a) {
    return core::textbookImport(c.store(), c.assets(), a.file, a.unit);
}

json lookupWord(Core& c, const args::lookupWord& a) { return core::lookupWord(c.store(), a.word); }
json ecdictLookup(Core& c, const args::ecdictLookup& a) { return dictionaries(c).ecdictLookup(a.word); }
json lookupGptWord(Core& c, const args::lookupGptWord& a) { return dictionaries(c).lookupGptWord(a.word); }
json lookupExamples(Core& c, const args::lookupExamples& a) { return dictionaries(c).lookupExamples(a.word); }

json generateMnemonic(Core&, const args::generateMnemonic& a) { return core::generateMnemonic(a.word); }
json getWordMnemonic(Core& c, const args::getWordMnemonic& a) {
    // The dictionary entry is looked up before the call and passed in, so `getWordMnemonic` itself
    // does no lookup.
    return core::getWordMnemonic(a.word, a.chinese, dictionaries(c).lookupGptWord(a.word));
}
json getWordEtymology(Core& c, const args::getWordEtymology& a) {
    return core::getWordEtymology(a.word, dictionaries(c).lookupGptWord(a.word));
}
json getWordSentences(Core& c, const args::getWordSentences& a) { return core::getWordSentences(c.store(), a.word); }
json getSentences(Core& c, const args::getSentences& a) {
    return core::getSentences(c.store(), a.word, a.chinese, dictionaries(c).lookupGptWord(a.word));
}
json getEnhancement(Core& c, const args::getEnhancement& a) { return core::getEnhancement(c.store(), a.word_id); }
json enhanceWord(Core& c, const args::enhanceWord& a) {
    return core::enhanceWord(c.store(), dictionaries(c), a.word_id, a.force);
}
json enhancementStatus(Core& c, const args::enhancementStatus& a) {
    // Enhancement status and its clearing go through the key-value store, not the word store.
    return core::enhancementStatus(c.kv(), a.word_ids);
}
json clearEnhancement(Core& c, const args::clearEnhancement& a) { return core::clearEnhancement(c.kv(), a.word_id); }
json clearEnhancementFailures(Core& c, const args::clearEnhancementFailures& a) {
    return core::clearEnhancementFailures(c.kv(), a.word_ids);
}
json enrichWords(Core&, const args::enrichWords&) { return core::enrichWords(); }
json checkLocalStatus(Core&) { return core::checkLocalStatus(); }
namespace {

// An import: the rows are read first, so a text that cannot be read changes nothing; then the
// automatic backup is taken, the one import step runs, and the backup is stored after the
// answer (see AutoBackupWriter).
json import_rows(Core& c, const InputRows& rows, const std::string& reason, const std::string& level) {
    // The backup is taken before `importRows`, so it holds the library as it was. If the import
    // throws, `add` is never reached and the backup is not queued.
    json backup = makeAutoBackup(c.store(), c.rng(), reason, [](Store& s) { return scopedWordCount(s); });
    json counts = to_json(importRows(c.store(), rows, level));
    c.service<AutoBackupWriter>().add(std::move(backup));
    return counts;
}

}  // namespace

json importCsvData(Core& c, const args::importCsvData& a) {
    // The rows are parsed as an argument, before `import_rows` runs. The reason string labels the
    // backup by input format.
    return import_rows(c, csvRows(a.text), "before_csv_import", a.level);
}
json importJsonData(Core& c, const args::importJsonData& a) {
    return import_rows(c, jsonRows(a.text), "before_json_import", a.level);
}
json importAnkiTsvData(Core& c, const args::importAnkiTsvData& a) {
    return import_rows(c, ankiTsvRows(a.text), "before_anki_import", a.level);
}
json exportCsvData(Core& c) { return json{{"csv", exportCsv(c.store())}}; }
json exportJsonData(Core& c) {
    json rows = exportJson(c.store());
    // Indents by 2 and keeps non-ASCII text as is. The `replace` handler puts replacement
    // characters in place of invalid UTF-8 instead of throwing.
    return json{{"json", rows.dump(2, ' ', false, json::error_handler_t::replace)}, {"count", rows.size()}};
}
json exportAnkiTsvData(Core& c) {
    std::int64_t count = 0;
    // `exportAnkiTsv` fills `count` with the number of rows written.
    std::string tsv = exportAnkiTsv(c.store(), &count);
    return json{{"tsv", tsv}, {"count", count}};
}

}  // namespace core::ops
