// Operations of the word library: decoding the Operation table's arguments and calling the
// library's functions.

#include "core/library/dictionaries.h"
#include "core/library/word_lists.h"
#include "core/library/words.h"
#include "core/store/args.h"
#include "core/store/core.h"

namespace core {

void register_library_operations(OpRegistry& r) {
    r.add("getWords", [](Core& c, const json& a) {
        return getWords(c.store(), arg_text(a, 0), arg_text(a, 1), arg_int(a, 2, 1), arg_text(a, 3, "default"),
                        arg_int(a, 4, 50));
    });
    r.add("getAllWords", [](Core& c, const json& a) {
        return getAllWords(c.store(), arg_text(a, 0), arg_text(a, 1), arg_text(a, 2));
    });
    r.add("getNewWords", [](Core& c, const json& a) { return getNewWords(c.store(), arg_text(a, 0)); });
    r.add("addWord", [](Core& c, const json& a) { return addWord(c.store(), arg_json(a, 0, json::object())); });
    r.add("deleteWord", [](Core& c, const json& a) { return deleteWord(c.store(), arg_int(a, 0, 0)); });
    r.add("bulkDelete", [](Core& c, const json& a) { return bulkDelete(c.store(), arg_json(a, 0, json::array())); });
    r.add("deleteLevel", [](Core& c, const json& a) { return deleteLevel(c.store(), arg_text(a, 0)); });
    r.add("importText", [](Core& c, const json& a) { return importText(c.store(), arg_text(a, 0)); });
    r.add("wordFamily", [](Core& c, const json& a) {
        return wordFamily(c.store(), arg_int(a, 0, 0),
                          [&](const std::string& word) { return dictionaries(c).lookupGptWord(word); });
    });
    r.add("wordDetail", [](Core& c, const json& a) { return wordDetail(c.store(), arg_int(a, 0, 0)); });

    r.add(
        "getWordListsData", [](Core&, const json&) { return getWordListsData(); }, false);
    r.add("importWordList",
          [](Core& c, const json& a) { return importWordList(c.store(), c.assets(), arg_text(a, 0)); });
    r.add(
        "getTextbookLists", [](Core& c, const json&) { return getTextbookLists(c.assets()); }, false);
    r.add("textbookImport",
          [](Core& c, const json& a) { return textbookImport(c.store(), c.assets(), arg_text(a, 0), arg_text(a, 1)); });

    r.add("lookupWord", [](Core& c, const json& a) { return lookupWord(c.store(), arg_text(a, 0)); });
    r.add(
        "ecdictLookup", [](Core& c, const json& a) { return dictionaries(c).ecdictLookup(arg_text(a, 0)); }, false);
    r.add(
        "lookupGptWord", [](Core& c, const json& a) { return dictionaries(c).lookupGptWord(arg_text(a, 0)); }, false);
    r.add(
        "lookupExamples", [](Core& c, const json& a) { return dictionaries(c).lookupExamples(arg_text(a, 0)); }, false);
}

void install_library_hooks(Core& core) {
    attach_dictionaries(core);
    core.add_ready_hook([](Core& c) { autoImportBuiltin(c); });
}

}  // namespace core
