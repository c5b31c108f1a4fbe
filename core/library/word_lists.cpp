#include "core/library/word_lists.h"

#include "core/library/headword_set.h"

#include "core/base/row.h"
#include "core/base/text.h"
#include "core/library/words.h"
#include "core/runtime/core.h"
#include "core/scheduling/algorithm.h"
#include "core/store/tables/words.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <optional>
#include <set>
#include <thread>

namespace core {

namespace {

struct CatalogueRow {
    const char* filename;
    const char* display_name;
    int word_count;  // entries in the file the build derives (checked by the tests)
    const char* level;
};

// The lists this build ships, in the catalogue's fixed order. Lists without an open source
// (tem4, primary_school, taiwan_highschool, the textbooks) are not offered.
const CatalogueRow kCatalogue[] = {
    {"cet4.json", "CET-4 四级", 3848, "cet4"},
    {"cet6.json", "CET-6 六级", 5407, "cet6"},
    {"gre.json", "GRE", 7503, "gre"},
    {"ielts.json", "雅思 IELTS", 5037, "ielts"},
    {"toefl.json", "托福 TOEFL", 6972, "toefl"},
    {"gaokao.json", "高考英语", 3675, "gaokao"},
    {"zhongkao.json", "中考英语", 1602, "zhongkao"},
    {"npee.json", "考研英语", 4801, "npee"},
    {"coca_freq.json", "COCA 词频", 17791, "coca_freq"},
    {"oxford_3000.json", "牛津 3000", 3459, "oxford_3000"},
#ifdef LEXIWELL_SENTENCE_LIST_WORDS
    {"gaokao_100sentences.json", "100句子·高考词汇", LEXIWELL_SENTENCE_LIST_WORDS, "gaokao_sentence"},
#endif
};

const std::pair<const char*, const char*> kLevelNames[] = {
    {"cet4", "CET-4 四级"},
    {"cet6", "CET-6 六级"},
    {"toefl", "托福"},
    {"gre", "GRE"},
    {"gaokao", "高考英语"},
    {"zhongkao", "中考英语"},
    {"coca_freq", "COCA 词频"},
    {"oxford_3000", "牛津 3000"},
    {"oxford_a1", "牛津 A1"},
    {"oxford_a2", "牛津 A2"},
    {"oxford_b1", "牛津 B1"},
    {"oxford_b2", "牛津 B2"},
    {"primary_school", "小学英语"},
    {"taiwan_highschool", "台湾高中"},
    {"ielts", "雅思 IELTS"},
    {"npee", "考研英语"},
    {"tem4", "专四专八"},
    {"gaokao_sentence", "100句子·高考词汇"},
    {"gaokao_100sentences", "100句子·高考词汇"},
    {"frequency", "COCA 词频"},
    {"custom", "自定义"},
};

// Textbook editions by file-name prefix, in the order the candidates are tried.
const std::pair<const char*, const char*> kEditions[] = {
    {"fltrp", "外研版"}, {"pep", "人教版"}, {"shanghai", "上海版"}};

// Warnings go to the console of the developer, as the program's other warnings do.
void warn(const std::string& message) { std::cerr << message << "\n"; }

std::optional<std::string> read_list_file(const Assets* assets, const std::string& filename) {
    if (!assets) return std::nullopt;
    return assets->read("/word_lists/" + filename);
}

// The file name without its first ".json": the level of a list.
std::string stem_of(const std::string& filename) {
    std::string stem = filename;
    if (size_t at = stem.find(".json"); at != std::string::npos) stem.erase(at, 5);
    return stem;
}

// The first of the fields that holds non-empty text, else "".
std::string first_text(const json& entry, std::initializer_list<const char*> fields) {
    if (!entry.is_object()) return "";
    for (const char* f : fields) {
        auto it = entry.find(f);
        if (it != entry.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
    }
    return "";
}

// Lower-cased (ASCII) and trimmed.
std::string headword(const std::string& text) { return trim_lower(text); }

json outcome(bool success, std::int64_t count) {
    json out = json::object();
    out["success"] = success;
    out["count"] = count;
    return out;
}

// Whether the library holds words of `level`: such a list is not imported again.
bool level_present(Store& store, const std::string& level) { return level_word_count(store, level) > 0; }

}  // namespace

json getWordListsData() {
    json out = json::array();
    for (const auto& row : kCatalogue) {
        json r = json::object();
        r["filename"] = row.filename;
        r["display_name"] = row.display_name;
        r["word_count"] = row.word_count;
        r["levels"] = json::array({row.level});
        r["source"] = "builtin";
        out.push_back(std::move(r));
    }
    return out;
}

std::string level_display_name(const std::string& level) {
    for (const auto& [id, name] : kLevelNames)
        if (level == id) return name;
    return level;
}

WordListFile read_word_list(const Assets* assets, const std::string& filename) {
    WordListFile file;
    file.filename = filename;
    try {
        auto text = read_list_file(assets, filename);
        if (!text) {
            file.problem = "fetch failed for " + filename + " — all urls tried";
            return file;
        }
        json parsed = json::parse(*text);
        json list = parsed.is_object() && parsed.contains("words") ? std::move(parsed["words"]) : std::move(parsed);
        if (!list.is_array()) {
            file.problem = filename + " is not an array: " + std::string(list.type_name());
            return file;
        }
        file.rows = std::move(list);
    } catch (const std::exception& e) {
        file.problem = "import error for " + filename + ": " + e.what();
    }
    return file;
}

json importWordList(Store& store, const WordListFile& file) {
    const std::string level = stem_of(file.filename);
    if (level_present(store, level)) return outcome(true, 0);
    if (!file.problem.empty()) {
        warn("[WordList] " + file.problem);
        return outcome(false, 0);
    }

    try {
        std::vector<const json*> entries;
        std::vector<std::string> words;
        for (const auto& entry : file.rows) {
            std::string word = headword(first_text(entry, {"english", "en", "word"}));
            if (word.empty()) continue;
            entries.push_back(&entry);
            words.push_back(std::move(word));
        }
        if (words.empty()) {
            warn("[WordList] " + file.filename + " has no valid word entries");
            return outcome(false, 0);
        }

        // Each headword once: not when the library has it, and only at its first occurrence.
        HeadwordSet skip = library_headwords(store);
        const Algorithm algorithm = default_algorithm(store);
        std::int64_t count = 0;
        store.begin_bulk_write();
        Store::Transaction tx(store);
        for (size_t i = 0; i < words.size(); ++i) {
            if (!skip.insert(words[i])) continue;
            const json& e = *entries[i];
            NewWord word;
            word.english = words[i];
            word.chinese = first_text(e, {"chinese", "zh"});
            word.phonetic = first_text(e, {"phonetic"});
            word.part_of_speech = first_text(e, {"part_of_speech"});
            word.example_en = first_text(e, {"example_en", "example"});
            word.example_cn = first_text(e, {"example_cn"});
            word.level = level;
            word.frequency_rank = 99999;  // a list's words without a rank go after the ranked ones
            if (auto it = e.find("frequency_rank"); it != e.end() && it->is_number())
                word.frequency_rank = static_cast<std::int64_t>(it->get<double>());
            insert_word(store, word, algorithm);
            ++count;
        }
        tx.commit();
        return outcome(true, count);
    } catch (const std::exception& e) {
        // The transaction has rolled back: a list is in the library whole or not at all.
        warn("[WordList] import error for " + file.filename + ": " + e.what());
        return outcome(false, 0);
    }
}

json importWordList(Store& store, const Assets* assets, const std::string& filename) {
    // A list already in the library is not read at all.
    if (level_present(store, stem_of(filename))) return outcome(true, 0);
    return importWordList(store, read_word_list(assets, filename));
}

json getTextbookLists(const Assets* assets) {
    json editions = json::array();
    try {
        for (int grade = 3; grade <= 12; ++grade) {
            for (const auto& [key, default_name] : kEditions) {
                const std::string filename = std::string(key) + "_grade" + std::to_string(grade) + ".json";
                auto text = read_list_file(assets, filename);
                if (!text) continue;
                json file = json::parse(*text, nullptr, false);
                if (!file.is_object()) continue;
                auto text_field = [&](const char* f, const std::string& fallback) {
                    auto it = file.find(f);
                    return it != file.end() && it->is_string() ? it->get<std::string>() : fallback;
                };
                const std::string edition = text_field("edition", default_name);
                json record = json::object();
                record["filename"] = filename;
                record["grade"] = text_field("grade", std::to_string(grade) + "年级");
                auto total = file.find("total_words");
                record["total_words"] = total != file.end() && total->is_number() ? *total : json(0);
                auto units = file.find("units");
                record["unit_count"] = units != file.end() && units->is_object() ? units->size() : 0;
                json* group = nullptr;
                for (auto& g : editions)
                    if (g["edition"] == edition) group = &g;
                if (!group) {
                    json g = json::object();
                    g["edition"] = edition;
                    g["grades"] = json::array();
                    editions.push_back(std::move(g));
                    group = &editions.back();
                }
                (*group)["grades"].push_back(std::move(record));
            }
        }
    } catch (const std::exception&) {
        return json::array();
    }
    return editions;
}

json textbookImport(Store& store, const Assets* assets, const std::string& filename, const std::string& unit) {
    try {
        auto text = read_list_file(assets, filename);
        if (!text) return outcome(false, 0);
        json file = json::parse(*text);
        if (!file.is_object() || !file.contains("units") || !file["units"].is_object()) return outcome(false, 0);
        const json& units = file["units"];
        auto it = units.find(unit);
        if (it == units.end() || !it->is_array() || it->empty()) return outcome(false, 0);

        const std::string level = "textbook_" + stem_of(filename);
        const Algorithm algorithm = default_algorithm(store);
        std::int64_t count = 0;
        Store::Transaction tx(store);
        for (const auto& e : *it) {
            std::string english = headword(first_text(e, {"english", "word"}));
            if (english.empty() || word_id_of(store, english)) continue;
            NewWord word;
            word.english = std::move(english);
            word.chinese = first_text(e, {"chinese"});
            word.phonetic = first_text(e, {"phonetic"});
            word.part_of_speech = first_text(e, {"part_of_speech"});
            word.level = level;
            insert_word(store, word, algorithm);
            ++count;
        }
        tx.commit();
        return outcome(true, count);
    } catch (const std::exception&) {
        return outcome(false, 0);
    }
}

namespace {

// The internal setting that records the first-run lists already imported, as a JSON array.
constexpr const char* kFirstRunDoneKey = "first_run_lists_done";

// The recorded lists, or none when the first run never finished a list.
std::optional<std::set<std::string>> first_run_done(Store& store) {
    auto rows = store.query("SELECT value FROM settings WHERE key = ?", {std::string(kFirstRunDoneKey)});
    if (rows.empty()) return std::nullopt;
    json list = json::parse(row_text(rows[0], "value"), nullptr, false);
    std::set<std::string> done;
    if (list.is_array())
        for (const auto& f : list)
            if (f.is_string()) done.insert(f.get<std::string>());
    return done;
}

void record_first_run_done(Store& store, const std::set<std::string>& done) {
    json list = json::array();
    for (const auto& f : done) list.push_back(f);
    store.run("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)",
              {std::string(kFirstRunDoneKey), list.dump()});
}

}  // namespace

std::vector<std::string> pending_first_run_lists(Store& store) {
    std::vector<std::string> pending;
    const auto done = first_run_done(store);
    if (!done) {
        if (!store.is_open() || word_count(store) != 0) return pending;
    }
    for (const char* file : kFirstRunLists)
        if (!done || !done->count(file)) pending.emplace_back(file);
    return pending;
}

void autoImportBuiltin(Core& core) {
    if (!core.assets()) return;
    auto& status = core.service<FirstRunImport>();
    // Known at once, so that a screen asking right after the Store opened sees the import coming.
    const auto expected = pending_first_run_lists(core.store());
    if (expected.empty()) return;
    const int total = static_cast<int>(std::size(kFirstRunLists));
    status.total = total;
    status.done = total - static_cast<int>(expected.size());
    status.words = 0;
    status.running = true;
    core.start_background([&status, total](Core& c) {
        std::vector<std::string> pending;
        try {
            // Looked at again under the lock: an operation in between may have filled the library.
            c.with_core([&](Core& c) { pending = pending_first_run_lists(c.store()); });
            status.done = total - static_cast<int>(pending.size());
            // Reading and parsing a list needs no core: the next list is read on another thread
            // while this one is imported.
            const Assets* assets = c.assets();
            auto read_ahead = [assets](const std::string& file) {
                return std::async(std::launch::async, [assets, file] { return read_word_list(assets, file); });
            };
            std::future<WordListFile> next;
            if (!pending.empty()) next = read_ahead(pending.front());
            for (size_t at = 0; at < pending.size(); ++at) {
                const std::string& file = pending[at];
                WordListFile list = next.get();
                if (at + 1 < pending.size()) next = read_ahead(pending[at + 1]);
                try {
                    c.with_core([&](Core& c) {
                        const json r = importWordList(c.store(), list);
                        // A list that cannot be read is not tried again on every start.
                        auto done = first_run_done(c.store()).value_or(std::set<std::string>{});
                        done.insert(file);
                        record_first_run_done(c.store(), done);
                        status.words += r.value("count", std::int64_t{0});
                    });
                } catch (const std::exception&) {
                    // One list failing leaves the others to import; the next start tries it again.
                }
                ++status.done;
                // Operations waiting for the core take their turn before the next list: the mutex
                // is not fair, and taken again at once it would keep them waiting to the end.
                for (int i = 0; i < 100 && c.callers_waiting(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } catch (...) {
            status.running = false;
            throw;
        }
        status.running = false;
    });
}

json importStatus(Core& core) {
    const auto& status = core.service<FirstRunImport>();
    json out = json::object();
    out["running"] = status.running.load();
    out["done"] = status.done.load();
    out["total"] = status.total.load();
    out["words"] = status.words.load();
    return out;
}

}  // namespace core
