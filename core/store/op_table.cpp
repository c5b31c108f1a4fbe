/*
 * Holds the fixed table that maps each screen key to an operation name, and the registry that
 * binds handlers to those names. operation_of turns a key into its name by a linear walk of the
 * table. OpRegistry::add accepts a handler only for a name the table lists, and only once; find
 * then returns the bound handler with its uses_db flag. Several keys may share one name:
 * progressLevels and levelMastery both name getLevelsData, so one handler serves both.
 */
#include "core/store/op_table.h"

#include "core/store/error.h"

namespace core {

const std::vector<OpEntry>& op_entries() {
    // The function-local static is built once, even under concurrent first calls, and lives until
    // program end, so the returned reference and the C strings inside it stay valid. operation_of
    // returns the first match, so a key listed twice would resolve to its earlier entry.
    static const std::vector<OpEntry> entries = {
        {"stats", "getStatsData"},
        {"dailyTasks", "getDailyTasks"},
        {"due", "getDue"},
        {"mmsReview", "mmsReview"},
        {"newWords", "getNewWords"},
        {"words", "getWords"},
        {"wordsAll", "getAllWords"},
        {"addWord", "addWord"},
        {"deleteWord", "deleteWord"},
        {"progress", "getProgressData"},
        {"achievements", "getAchievementsData"},
        {"getSettings", "getSettings"},
        {"getFullSettings", "getFullSettings"},
        {"updateFullSettings", "updateFullSettings"},
        {"progressLevels", "getLevelsData"},
        {"levelMastery", "getLevelsData"},
        {"resetData", "resetAllData"},
        {"exportCsv", "exportCsvData"},
        {"backupData", "backupData"},
        {"restoreBackup", "restoreBackup"},
        {"databaseMeta", "databaseMeta"},
        {"listAutoBackups", "listAutoBackups"},
        {"restoreAutoBackup", "restoreAutoBackup"},
        {"deleteAutoBackup", "deleteAutoBackup"},
        {"exportJson", "exportJsonData"},
        {"importCsv", "importCsvData"},
        {"importJson", "importJsonData"},
        {"exportAnkiTsv", "exportAnkiTsvData"},
        {"importAnkiTsv", "importAnkiTsvData"},
        {"review", "reviewWord"},
        {"wordDetail", "wordDetail"},
        {"progressCalendar", "getProgressCalendar"},
        {"progressExtras", "getProgressExtras"},
        {"wrongWords", "getWrongWords"},
        {"errorAnalysis", "getErrorAnalysis"},
        {"wrongWordsAdvice", "getWrongWordsAdvice"},
        {"weeklyTrends", "getWeeklyTrends"},
        {"wordLists", "getWordListsData"},
        {"importWords", "importWordList"},
        {"textbookLists", "getTextbookLists"},
        {"textbookImport", "textbookImport"},
        {"checkNotifications", "checkNotifications"},
        {"lookupWord", "lookupWord"},
        {"lookupGptWord", "lookupGptWord"},
        {"logQuizError", "logQuizError"},
        {"quizGenerate", "quizGenerate"},
        {"quizSubmit", "quizSubmit"},
        {"bulkDelete", "bulkDelete"},
        {"importText", "importText"},
        {"deleteLevel", "deleteLevel"},
        {"wordFamily", "wordFamily"},
        {"ecdictLookup", "ecdictLookup"},
        {"enrichWords", "enrichWords"},
        {"checkLocalStatus", "checkLocalStatus"},
        {"getEnhancement", "getEnhancement"},
        {"enhanceWord", "enhanceWord"},
        {"clearEnhancement", "clearEnhancement"},
        {"enhancementStatus", "enhancementStatus"},
        {"clearEnhancementFailures", "clearEnhancementFailures"},
        {"healthStatus", "healthStatus"},
        {"learningReport", "getLearningReport"},
        {"updatePlanItemStatus", "updatePlanItemStatus"},
        {"clearPlanItemStatuses", "clearPlanItemStatuses"},
        {"createWrongWordsReviewQueue", "createWrongWordsReviewQueue"},
        {"getReviewQueue", "getReviewQueue"},
        {"clearReviewQueue", "clearReviewQueue"},
        {"getAlgorithm", "getAlgorithm"},
        {"setAlgorithm", "setAlgorithm"},
        {"getWordAlgorithm", "getWordAlgorithm"},
        {"setWordAlgorithm", "setWordAlgorithm"},
        {"setWordAlgorithmBatch", "setWordAlgorithmBatch"},
        {"abTestAssign", "abTestAssign"},
        {"compareAlgorithms", "compareAlgorithms"},
        {"advancedReview", "advancedReview"},
        {"vocabTestGenerate", "vocabTestGenerate"},
        {"vocabTestSubmit", "vocabTestSubmit"},
        {"wordMnemonic", "getWordMnemonic"},
        {"wordEtymology", "getWordEtymology"},
        {"wordSentences", "getWordSentences"},
        {"sentences", "getSentences"},
        {"generateReading", "generateAiReading"},
        {"generateConversation", "generateConversation"},
        {"checkSentence", "checkSentenceGrammar"},
        {"analyzePronunciation", "analyzePronunciation"},
        {"dailyReport", "generateDailyReport"},
        {"voiceRespond", "voiceRespond"},
        {"lookupExamples", "lookupExamples"},
        {"readingExtract", "readingExtract"},
    };
    return entries;
}

const char* operation_of(std::string_view key) {
    // Compares the view against each C string in table order on every call. Example:
    // "levelMastery" yields "getLevelsData", and a key that is not listed yields nullptr.
    for (const auto& e : op_entries())
        if (key == e.key) return e.operation;
    return nullptr;
}

void OpRegistry::add(const std::string& operation, Handler handler, bool uses_db) {
    bool known = false;
    // Walks the whole table without stopping early. A name counts as known if any entry lists it,
    // so a name shared by two keys is accepted once.
    for (const auto& e : op_entries()) known = known || operation == e.operation;
    if (!known) throw Error("operation not in the table: " + operation);
    // emplace leaves the map untouched and reports false when the name is already bound, so the
    // first registration stays and the second throws.
    if (!handlers_.emplace(operation, Bound{std::move(handler), uses_db}).second)
        throw Error("operation registered twice: " + operation);
}

const OpRegistry::Bound* OpRegistry::find(const std::string& operation) const {
    auto it = handlers_.find(operation);
    // The pointer stays valid for the registry's lifetime, because add only inserts and std::map
    // insertion never moves existing nodes.
    return it == handlers_.end() ? nullptr : &it->second;
}

}  // namespace core
