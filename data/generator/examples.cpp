/*
 * Produces the rows and bytes of examples.db. read_example_pairs parses one tab-separated file of
 * authored pairs. example_rows merges those pairs with English-only WordNet sentences for shipped
 * words that have no authored pair; word_forms supplies the headword plus its exchange forms, so
 * WordNet can match a sentence that uses any form. examples_image writes the rows into an
 * in-memory SQLite database.
 */
#include "examples.h"

#include "cleanup.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace datagen {

std::vector<ExamplePair> read_example_pairs(std::string_view tsv_text) {
    std::vector<ExamplePair> out;
    size_t number = 0;
    while (!tsv_text.empty()) {
        size_t nl = tsv_text.find('\n');
        std::string_view line = tsv_text.substr(0, nl);
        tsv_text.remove_prefix(nl == std::string_view::npos ? tsv_text.size() : nl + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        size_t a = line.find('\t'), b = a == std::string_view::npos ? a : line.find('\t', a + 1);
        // Exactly two tabs and three non-empty cells are required. A leading tab, two adjacent
        // tabs, a trailing tab or a third tab all throw, with the file line number.
        if (b == std::string_view::npos || line.find('\t', b + 1) != std::string_view::npos || a == 0 || b == a + 1 ||
            b + 1 == line.size())
            throw std::runtime_error("example line " + std::to_string(number) + " is not word<TAB>English<TAB>Chinese");
        // The key goes through ascii_lower so that it matches the lower-cased keys used by
        // example_rows and the notes.
        out.push_back({ascii_lower(line.substr(0, a)), std::string(line.substr(a + 1, b - a - 1)),
                       std::string(line.substr(b + 1))});
    }
    return out;
}

std::vector<std::string> word_forms(const DictRow& row) {
    std::vector<std::string> forms = {row.word};
    size_t i = 0;
    const std::string& ex = row.exchange;
    // Example: "walk" with exchange "p:walked/d:walked/i:walking/3:walks" gives walk, walked,
    // walking, walks; the second "walked" is dropped as a duplicate.
    while (i < ex.size()) {
        size_t slash = ex.find('/', i);
        std::string part = ex.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        // Codes 0 and 1 name the lemma and which forms this word is, not forms of it.
        if (part.size() > 2 && part[1] == ':' && part[0] != '0' && part[0] != '1' &&
            std::find(forms.begin(), forms.end(), part.substr(2)) == forms.end())
            forms.push_back(part.substr(2));
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    return forms;
}

std::vector<ExamplePair> example_rows(const std::vector<ExamplePair>& written, const std::vector<const DictRow*>& words,
                                      const WordNet& wordnet) {
    std::map<std::string, std::vector<ExamplePair>> by_word;
    for (const auto& p : written) {
        auto& pairs = by_word[p.word];
        // Authored pairs keep their input order, and only the first kMaxExamples per word survive,
        // so the order of the example files decides which ones are kept.
        if (pairs.size() < kMaxExamples) pairs.push_back(p);
    }
    for (const DictRow* r : words) {
        const std::string key = ascii_lower(r->word);
        // A word with any authored pair never gets WordNet sentences, and a word listed twice in
        // `words` is looked up only once.
        if (by_word.count(key)) continue;
        auto english = wordnet.examples(r->word, wordnet_pos_order(r->pos), word_forms(*r), kMaxExamples);
        if (english.empty()) continue;
        auto& pairs = by_word[key];
        // WordNet sentences get an empty Chinese side, which the counts in main and the note
        // formatting both rely on.
        for (auto& en : english) pairs.push_back({key, std::move(en), ""});
    }
    std::vector<ExamplePair> out;
    // The map orders the output by word. Authored pairs for words outside `words` are kept as
    // well.
    for (auto& [word, pairs] : by_word)
        for (auto& p : pairs) out.push_back(std::move(p));
    return out;
}

std::string examples_image(const std::vector<ExamplePair>& rows) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Page size and encoding are set before the first table is created, since SQLite applies them
    // only to a new, empty database.
    db.exec("PRAGMA page_size = 4096");
    db.exec("PRAGMA encoding = 'UTF-8'");
    db.exec("CREATE TABLE examples (word TEXT, sentence_en TEXT, sentence_cn TEXT)");
    {
        // One transaction around all inserts avoids a separate commit per row.
        SQLite::Transaction tx(db);
        SQLite::Statement insert(db, "INSERT INTO examples VALUES (?,?,?)");
        for (const auto& r : rows) {
            insert.bind(1, r.word);
            insert.bind(2, r.en);
            insert.bind(3, r.cn);
            insert.exec();
            // reset lets the single prepared statement be bound and run again for the next row.
            insert.reset();
        }
        tx.commit();
    }
    // The index is built once, after all rows are in; the result of database_image is returned as
    // the file's bytes.
    db.exec("CREATE INDEX idx_w ON examples(word)");
    return database_image(db);
}

}  // namespace datagen
