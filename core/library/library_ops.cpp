// Operations of the word library: the learner's words, the built-in lists and the dictionaries.

#include "core/library/dictionaries.h"
#include "core/library/word_lists.h"
#include "core/library/words.h"
#include "core/ops/handlers.h"

namespace core::ops {

json getWords(Core& c, const args::getWords& a) {
    return core::getWords(c.store(), a.search, a.levels, a.page, a.sort, a.page_size);
}
json getAllWords(Core& c, const args::getAllWords& a) {
    return core::getAllWords(c.store(), a.levels, a.status, a.sort);
}
json getNewWords(Core& c, const args::getNewWords& a) { return core::getNewWords(c.store(), a.levels); }
json addWord(Core& c, const args::addWord& a) { return core::addWord(c.store(), a.word); }
json deleteWord(Core& c, const args::deleteWord& a) { return core::deleteWord(c.store(), a.word_id); }
json bulkDelete(Core& c, const args::bulkDelete& a) { return core::bulkDelete(c.store(), a.word_ids); }
json deleteLevel(Core& c, const args::deleteLevel& a) { return core::deleteLevel(c.store(), a.level); }
json importText(Core& c, const args::importText& a) { return core::importText(c.store(), a.text); }
json wordFamily(Core& c, const args::wordFamily& a) {
    return core::wordFamily(c.store(), a.word_id,
                            [&](const std::string& word) { return dictionaries(c).lookupGptWord(word); });
}
json wordDetail(Core& c, const args::wordDetail& a) { return core::wordDetail(c.store(), a.word_id); }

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

}  // namespace core::ops
