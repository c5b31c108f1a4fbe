/*
 * Builds the per-word study notes stored in gpt_words.db. read_word_parts and
 * read_confusable_groups parse wordroot.txt as JSON and resemble.txt as marked-up lines.
 * NoteSources indexes those, together with the memory hints, example rows and dictionary ranks, by
 * lower-cased word. note calls six section builders in turn and joins the non-empty results under
 * the titles from note_section_titles, the two lists matched by position; the core tables of root
 * hints, suffix rules and confusable pairs add further material. notes_image writes the finished
 * notes into an SQLite image.
 */
#include "notes.h"

#include "cleanup.h"
#include "core/library/word_hint_tables.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <climits>

namespace datagen {

namespace {

// Maps a one-letter code of the pos field to its Chinese name. nullptr for any other code makes
// meaning_section skip that share.
const char* pos_name(char code) {
    switch (code) {
        case 'n':
            return "名词";
        case 'v':
            return "动词";
        case 'j':
            return "形容词";
        case 'r':
            return "副词";
        case 'i':
            return "介词";
        case 'c':
            return "连词";
        case 'p':
            return "代词";
        case 'm':
            return "数词";
        case 'u':
            return "感叹词";
        case 'a':
            return "冠词";
        default:
            return nullptr;
    }
}

// nullptr, including for "root", keeps a word part out of the affix section; roots are handled by
// root_section instead.
const char* part_kind_name(const std::string& kind) {
    if (kind == "prefix") return "前缀";
    if (kind == "noun-forming suffix") return "名词后缀";
    if (kind == "adjective-forming suffix") return "形容词后缀";
    if (kind == "verb-forming suffix") return "动词后缀";
    if (kind == "adverb-forming suffix") return "副词后缀";
    if (kind == "adjective- and noun-forming suffix") return "形容词/名词后缀";
    return nullptr;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Pieces are trimmed and empty ones dropped: "a, ,b" split on ',' gives {"a","b"}, and an empty
// string gives no pieces.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    while (true) {
        size_t at = s.find(sep);
        if (std::string t = trimmed(s.substr(0, at)); !t.empty()) out.push_back(t);
        if (at == std::string_view::npos) break;
        s.remove_prefix(at + 1);
    }
    return out;
}

// Paragraphs one blank line apart: the note's readers treat two lines in a row as an English
// sentence and its translation, so unrelated lines never stand next to each other.
std::string paragraphs(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "\n\n") + l;
    return out;
}

std::string joined(const std::vector<std::string>& items, const char* sep) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : sep) + s;
    return out;
}

// A variant of a word part as it is written inside words: "-tome" -> "tome", "ped1" -> "ped",
// "ev (aev)" -> "ev".
std::string variant_text(std::string v) {
    // The text is cut at the first space before stripping, so the bracketed alternative in "ev
    // (aev)" is dropped rather than merged into the variant.
    v = v.substr(0, v.find(' '));
    v.erase(std::remove_if(v.begin(), v.end(),
                           [](char c) { return c == '-' || std::isdigit(static_cast<unsigned char>(c)); }),
            v.end());
    return v;
}

}  // namespace

std::vector<WordPart> read_word_parts(std::string_view wordroot_json) {
    std::vector<WordPart> out;
    // parse throws on malformed JSON. nlohmann::json's default object type keeps keys sorted, so
    // parts come out ordered by name, and the indices stored in parts_of_ follow that order.
    auto doc = nlohmann::json::parse(wordroot_json);
    for (const auto& [name, entry] : doc.items()) {
        WordPart p;
        p.name = name;
        p.kind = entry.value("class", "");
        p.meaning = entry.value("meaning", "");
        // A missing "example" array reads as empty, and non-string items are skipped.
        for (const auto& e : entry.value("example", nlohmann::json::array()))
            if (e.is_string()) p.examples.push_back(e.get<std::string>());
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<ConfusableGroup> read_confusable_groups(std::string_view text) {
    std::vector<ConfusableGroup> out;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string line = trimmed(text.substr(0, nl));
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.empty()) continue;
        // Lines are trimmed before these checks, so an indented "- " line still counts as an
        // explanation.
        if (line[0] == '%') {
            out.emplace_back();
            out.back().words = split(std::string_view(line).substr(1), ',');
        } else if (!out.empty()) {
            if (line.rfind("- ", 0) == 0)
                out.back().explanations.push_back(trimmed(std::string_view(line).substr(2)));
            else
                out.back().intro.push_back(line);
        }
    }
    return out;
}

NoteSources::NoteSources(std::vector<WordPart> parts, std::vector<ConfusableGroup> groups,
                         std::map<std::string, std::string> memory_hints, const std::vector<ExamplePair>& examples,
                         const std::vector<DictRow>& dictionary)
    : parts_(std::move(parts)), groups_(std::move(groups)), hints_(std::move(memory_hints)) {
    for (size_t i = 0; i < parts_.size(); ++i)
        for (const auto& e : parts_[i].examples) {
            // parts_of_ maps each lower-cased example word to the indices of the parts that list
            // it, each index once, in parts_ order.
            auto& list = parts_of_[ascii_lower(e)];
            if (std::find(list.begin(), list.end(), i) == list.end()) list.push_back(i);
        }
    for (size_t i = 0; i < groups_.size(); ++i)
        for (const auto& w : groups_[i].words) group_of_.emplace(ascii_lower(w), i);
    for (const auto& p : examples) examples_[p.word].push_back(p);
    for (const auto& r : dictionary) {
        // The rank prefers frq, then bnc, and INT_MAX puts unranked words last. Case variants
        // share the lowest rank: "May" with bnc 500 and "may" with frq 80 give "may" rank 80.
        int rank = r.frq > 0 ? r.frq : r.bnc > 0 ? r.bnc : INT_MAX;
        auto [it, added] = rank_.emplace(ascii_lower(r.word), rank);
        if (!added) it->second = std::min(it->second, rank);
    }
}

std::vector<std::string> NoteSources::relatives(const std::string& key,
                                                const std::vector<std::string>& examples) const {
    std::vector<std::string> out;
    for (const auto& e : examples) {
        std::string w = ascii_lower(e);
        // is_word decides which example words may be shown; the key itself and repeated words are
        // left out.
        if (w != key && is_word(w) && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    }
    // rank_.at requires every kept word to be present in rank_. stable_sort keeps the examples'
    // order among words of equal rank, and only the six best-ranked words remain.
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return rank_.at(a) < rank_.at(b); });
    if (out.size() > 6) out.resize(6);
    return out;
}

const std::vector<std::string>& note_section_titles() {
    static const std::vector<std::string> titles = {"分析词义", "列举例句", "词根分析",
                                                    "词缀分析", "单词变形", "记忆辅助"};
    return titles;
}

std::string NoteSources::meaning_section(const DictRow& row) const {
    // Each line of the Chinese translation becomes its own paragraph.
    std::vector<std::string> lines = split(row.translation, '\n');
    std::vector<std::string> shares;
    size_t i = 0;
    while (i < row.pos.size()) {
        size_t slash = row.pos.find('/', i);
        std::string part = row.pos.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        // Example: pos "n:60/v:40" gives "词性分布：名词 60%，动词 40%". Parts with an unknown code or no
        // value after the colon are left out.
        if (part.size() > 2 && part[1] == ':' && pos_name(part[0]))
            shares.push_back(std::string(pos_name(part[0])) + " " + part.substr(2) + "%");
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    if (!shares.empty()) lines.push_back("词性分布：" + joined(shares, "，"));

    std::vector<std::string> english;
    for (const auto& line : split(row.definition, '\n')) {
        // Both prefixes are 10 bytes long, so substr(10) keeps only the word list. All other lines
        // are English definitions, of which the first three are kept.
        if (line.rfind("Synonyms: ", 0) == 0)
            lines.push_back("近义词：" + line.substr(10));
        else if (line.rfind("Antonyms: ", 0) == 0)
            lines.push_back("反义词：" + line.substr(10));
        else if (english.size() < 3)
            english.push_back("- " + line);
    }
    if (!english.empty()) {
        lines.push_back("英文释义：");
        lines.insert(lines.end(), english.begin(), english.end());
    }
    // A word that belongs to a resemble.txt group gets the whole group: its words, its intro lines
    // and its explanations.
    if (auto g = group_of_.find(ascii_lower(row.word)); g != group_of_.end()) {
        const auto& group = groups_[g->second];
        lines.push_back("辨析（" + joined(group.words, ", ") + "）：");
        lines.insert(lines.end(), group.intro.begin(), group.intro.end());
        for (const auto& e : group.explanations) lines.push_back("- " + e);
    }
    return paragraphs(lines);
}

std::string NoteSources::examples_section(const std::string& key) const {
    auto it = examples_.find(key);
    if (it == examples_.end()) return "";
    std::vector<std::string> lines;
    for (const auto& p : it->second) {
        // `lines` gains one entry per pair, so the numbers run 1, 2, 3 in stored order.
        std::string number = std::to_string(lines.size() + 1) + ". ";
        // "English.（中文）" is the form the readers pair up; other pairs keep their lines apart.
        const char last = p.en.empty() ? ' ' : p.en.back();
        const bool pairs_up = !p.cn.empty() && (last == '.' || last == '!') && p.cn.find("）") == std::string::npos &&
                              p.cn.find(')') == std::string::npos;
        if (pairs_up)
            lines.push_back(number + p.en + "（" + p.cn + "）");
        else
            lines.push_back(number + p.en + (p.cn.empty() ? "" : "\n\n   " + p.cn));
    }
    return paragraphs(lines);
}

std::string NoteSources::root_section(const std::string& key) const {
    std::vector<std::string> lines;
    std::set<std::string> shown;  // root texts already explained
    if (auto it = parts_of_.find(key); it != parts_of_.end()) {
        for (size_t index : it->second) {
            const WordPart& p = parts_[index];
            if (p.kind != "root") continue;
            // The variant written in this word (the longest one), and the table's Chinese meaning.
            std::string variant;
            for (const auto& v : split(p.name, ',')) {
                std::string t = variant_text(v);
                // Picks the longest variant that occurs in the word. For the name "ped1, pod" and
                // the word "podium", "ped" is absent, so "pod" is chosen; if no variant is
                // present, the first listed variant is used.
                if (t.size() > variant.size() && key.find(t) != std::string::npos) variant = t;
            }
            if (variant.empty()) variant = variant_text(split(p.name, ',').front());
            std::string chinese;
            // The Chinese meaning is the first root_hints match over the part's variants, in
            // listed order; the part's own meaning follows it.
            for (const auto& v : split(p.name, ','))
                for (const auto& row : core::root_hints())
                    if (variant_text(v) == row.root && chinese.empty()) chinese = row.meaning;
            // Recording the variant lets the second loop skip a table root that the word-part file
            // has already explained.
            shown.insert(variant);
            lines.push_back("含词根 " + variant + "（" + (chinese.empty() ? "" : chinese + "；") + p.meaning + "）");
            if (auto rel = relatives(key, p.examples); !rel.empty()) lines.push_back("同根词：" + joined(rel, "、"));
        }
    }
    for (const auto& row : core::root_hints()) {
        // A table root applies only when the key is listed exactly among that row's examples, and
        // those examples also serve as the candidate relatives.
        bool listed = std::any_of(row.examples.begin(), row.examples.end(), [&](const char* e) { return key == e; });
        if (!listed || shown.count(row.root)) continue;
        lines.push_back(std::string("含词根 ") + row.root + "（" + row.meaning + "）");
        if (auto rel = relatives(key, std::vector<std::string>(row.examples.begin(), row.examples.end())); !rel.empty())
            lines.push_back("同根词：" + joined(rel, "、"));
    }
    return paragraphs(lines);
}

std::string NoteSources::affix_section(const std::string& key, const DictRow& row) const {
    std::vector<std::string> lines;
    std::set<std::string> suffixes;
    if (auto it = parts_of_.find(key); it != parts_of_.end()) {
        for (size_t index : it->second) {
            const WordPart& p = parts_[index];
            const char* kind = part_kind_name(p.kind);
            if (!kind) continue;
            // Only the first listed name is shown, with digits stripped but hyphens kept: "-ness2"
            // shows as "-ness".
            std::string name = split(p.name, ',').front();
            name.erase(std::remove_if(name.begin(), name.end(),
                                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }),
                       name.end());
            lines.push_back(std::string(kind) + " " + name + "：" + p.meaning);
            // Suffix parts are recorded without hyphens, so the rule loop below can tell that a
            // suffix has already been explained.
            if (p.kind != "prefix") suffixes.insert(variant_text(name));
        }
    }
    // The table's suffix rule, when what is left is a word of the dictionary (or, for -ing and
    // -ed, the lemma ECDICT names).
    for (const auto& rule : core::suffix_hints()) {
        const std::string suffix = rule.suffix;
        // Only the first rule whose suffix ends the key and leaves a stem of at least three
        // characters is considered, because every path through the loop body ends in a break.
        if (key.size() <= suffix.size() + 2 || key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // If the word-part table has already explained this suffix, no rule line is added.
        if (suffixes.count(suffix)) break;
        const std::string stem = key.substr(0, key.size() - suffix.size());
        std::vector<std::string> bases;
        if (suffix == "ing" || suffix == "ed") {
            // Wrapping the field in slashes lets "/0:" find the lemma code wherever it sits, and
            // guarantees a closing slash: exchange "0:run/1:i" yields "run".
            std::string ex = "/" + row.exchange + "/";
            if (size_t at = ex.find("/0:"); at != std::string::npos)
                bases.push_back(ex.substr(at + 3, ex.find('/', at + 3) - at - 3));
        } else if (suffix == "tion") {
            // Example: "creation" has stem "crea" and tries "create".
            if (stem.size() >= 4) bases = {stem + "te"};
        } else {
            // Example: "happily" with the suffix "ly" tries "happi", "happie" and then "happy".
            bases = {stem, stem + "e"};
            if (stem.back() == 'i') bases.push_back(stem.substr(0, stem.size() - 1) + "y");
            if (suffix == "ly" && stem.size() > 2 && stem.compare(stem.size() - 1, 1, "l") == 0)
                bases.push_back(stem + "e");
        }
        // The first base that has at least three characters, differs from the key and passes
        // is_word gives the single rule line.
        for (const auto& base : bases)
            if (base.size() >= 3 && base != key && is_word(base)) {
                lines.push_back(std::string(rule.label) + "：" + rule.hint + "（" + base + " → " + key + "）");
                break;
            }
        break;
    }
    return paragraphs(lines);
}

std::string NoteSources::inflection_section(const DictRow& row) const {
    static const std::pair<char, const char*> names[] = {{'p', "过去式"},       {'d', "过去分词"}, {'i', "现在分词"},
                                                         {'3', "第三人称单数"}, {'s', "复数"},     {'r', "比较级"},
                                                         {'t', "最高级"}};
    std::map<char, std::string> forms;
    // Exchange codes are single characters before a colon; emplace keeps the first value when a
    // code repeats.
    for (const auto& part : split(row.exchange, '/'))
        if (part.size() > 2 && part[1] == ':') forms.emplace(part[0], part.substr(2));
    std::vector<std::string> lines;
    // The lemma line comes first, followed by inflection_sense's description of which form this
    // word is, when it returns one.
    if (auto base = forms.find('0'); base != forms.end()) {
        std::string sense = inflection_sense(row.exchange);
        lines.push_back("原形：" + base->second + (sense.empty() ? "" : "（本词是 " + sense + "）"));
    }
    for (const auto& [code, name] : names)
        if (auto it = forms.find(code); it != forms.end() && it->second != row.word)
            lines.push_back(std::string(name) + "：" + it->second);
    return paragraphs(lines);
}

std::string NoteSources::memory_section(const std::string& key) const {
    std::vector<std::string> lines;
    // The authored hint comes first, then every word that core::confusable_pairs pairs with the
    // key, in table order.
    if (auto it = hints_.find(key); it != hints_.end()) lines.push_back(it->second);
    std::vector<std::string> confusable;
    for (const auto& [word, other] : core::confusable_pairs())
        if (key == word) confusable.push_back(other);
    if (!confusable.empty()) lines.push_back("易混词：" + joined(confusable, "、"));
    return paragraphs(lines);
}

std::string NoteSources::note(const DictRow& row) const {
    const std::string key = ascii_lower(row.word);
    // This order must match note_section_titles, since bodies[i] is printed under the title at
    // index i.
    const std::string bodies[] = {meaning_section(row),    examples_section(key),   root_section(key),
                                  affix_section(key, row), inflection_section(row), memory_section(key)};
    std::string out = "# " + key;
    for (size_t i = 0; i < note_section_titles().size(); ++i)
        if (!bodies[i].empty()) out += "\n\n### " + note_section_titles()[i] + "\n\n" + bodies[i];
    return out + "\n";
}

std::string notes_image(const std::map<std::string, std::string>& notes) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA page_size = 4096");
    db.exec("PRAGMA encoding = 'UTF-8'");
    // word is the primary key; the map's keys are unique, so the inserts never collide.
    db.exec("CREATE TABLE words (word TEXT PRIMARY KEY, content TEXT)");
    {
        SQLite::Transaction tx(db);
        SQLite::Statement insert(db, "INSERT INTO words VALUES (?,?)");
        for (const auto& [word, content] : notes) {
            insert.bind(1, word);
            insert.bind(2, content);
            insert.exec();
            insert.reset();
        }
        tx.commit();
    }
    // Follows the same steps as examples_image: fixed page size and encoding, batched inserts, the
    // index built after the rows, and the result of database_image returned.
    db.exec("CREATE INDEX idx_word ON words(word)");
    return database_image(db);
}

}  // namespace datagen
