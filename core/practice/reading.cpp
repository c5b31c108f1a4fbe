// Reading passages and the words of pasted texts.

#include "core/practice/reading.h"

#include "core/library/words.h"
#include "core/practice/slots.h"
#include "core/scheduling/algorithm.h"
#include "core/store/tables/words.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace core {

namespace {

// The known levels, in the order getReadingCount sums and all_templates walks them.
const std::array<const char*, 4> kLevels = {"cet4", "cet6", "ielts", "gre"};

// Input that is not an array gives an empty list; elements that are not strings are skipped.
std::vector<std::string> texts(const nlohmann::json& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const auto& v : list)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// A missing key or a value that is not a string gives an empty string.
std::string text_of(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Converts one template record: missing question fields become empty strings, and the source is
// always "local-template", whatever the record holds.
ReadingPassage template_record(const nlohmann::json& t) {
    ReadingPassage p;
    p.title = text_of(t, "title");
    p.content = text_of(t, "content");
    if (auto qs = t.find("questions"); qs != t.end() && qs->is_array()) {
        for (const auto& q : *qs)
            p.questions.push_back(
                {text_of(q, "question"), texts(q.value("options", nlohmann::json::array())), text_of(q, "answer")});
    }
    p.vocabulary = texts(t.value("vocabulary", nlohmann::json::array()));
    p.source = "local-template";
    return p;
}

const nlohmann::json& level_list(const char* kind, const std::string& level) {
    // A missing level or one that is not an array returns this shared static empty list, so the
    // returned reference stays valid.
    static const nlohmann::json empty = nlohmann::json::array();
    const auto& table = reading_templates_table()[kind];
    auto it = table.find(level);
    return it != table.end() && it->is_array() ? *it : empty;
}

const SlotPools& shared_pools() {
    // Parsed from the table's "pools" on first use and shared by every later fill.
    static const SlotPools pools = slot_pools(reading_templates_table()["pools"]);
    return pools;
}

bool known_level(const std::string& level) { return std::find(kLevels.begin(), kLevels.end(), level) != kLevels.end(); }

// Tokens are lower-cased before this check, and tokens shorter than three letters are already
// dropped, so only longer words here matter.
const std::set<std::string>& stop_words() {
    static const std::set<std::string> words = {
        "the",   "and",   "for",   "are",    "but",      "not",     "you",      "all",   "can",     "had",
        "her",   "was",   "one",   "our",    "out",      "has",     "have",     "been",  "some",    "them",
        "than",  "that",  "this",  "with",   "will",     "your",    "from",     "they",  "what",    "when",
        "where", "which", "their", "there",  "would",    "could",   "should",   "about", "because", "before",
        "after", "into",  "over",  "very",   "just",     "also",    "more",     "most",  "many",    "much",
        "such",  "only",  "other", "every",  "still",    "well",    "even",     "might", "must",    "shall",
        "while", "since", "until", "though", "although", "however", "therefore"};
    return words;
}

}  // namespace

json to_json(const ReadingPassage& p) {
    json questions = json::array();
    for (const auto& q : p.questions)
        questions.push_back({{"question", q.question}, {"options", q.options}, {"answer", q.answer}});
    return {{"title", p.title},
            {"content", p.content},
            {"questions", std::move(questions)},
            {"vocabulary", p.vocabulary},
            {"source", p.source}};
}

std::optional<std::vector<ReadingPassage>> read_article_pool(const Assets* assets) {
    // Returns nullopt without assets, without the file, on a parse failure (parse with exceptions
    // off gives a discarded value) or when no list is found.
    if (!assets) return std::nullopt;
    auto bytes = assets->read("/reading-gen.json");
    if (!bytes) return std::nullopt;
    auto data = nlohmann::json::parse(*bytes, nullptr, false);
    if (data.is_discarded()) return std::nullopt;
    if (data.is_object()) data = data.value("templates", nlohmann::json::array());
    if (!data.is_array()) return std::nullopt;
    std::vector<ReadingPassage> pool;
    for (const auto& a : data) {
        if (!a.is_object()) continue;
        ReadingPassage p;
        p.title = text_of(a, "title");
        p.content = text_of(a, "content");
        // Articles use the keys "q" and "a" for question and options, unlike the templates;
        // questions that are not objects are skipped, and vocabulary stays empty.
        if (auto qs = a.find("questions"); qs != a.end() && qs->is_array()) {
            for (const auto& q : *qs)
                if (q.is_object())
                    p.questions.push_back(
                        {text_of(q, "q"), texts(q.value("a", nlohmann::json::array())), text_of(q, "answer")});
        }
        p.source = "real-article";
        pool.push_back(std::move(p));
    }
    return pool;
}

ReadingPassage fill_template(Rng& rng, const ReadingPassage& tpl, const nlohmann::json& variables) {
    // With no variables the template is returned unfilled and its slots stay as written.
    if (!variables.is_object() || variables.empty()) return tpl;
    SlotPools own = slot_pools(variables);
    // One filler serves the whole passage, so a slot name gets the same drawn value in the title,
    // content, questions, options and answers. The template's own pools take precedence over the
    // shared ones.
    SlotFiller filler(rng, own, shared_pools());
    ReadingPassage p = tpl;
    p.title = filler.fill(p.title);
    p.content = filler.fill(p.content);
    for (auto& q : p.questions) {
        q.question = filler.fill(q.question);
        for (auto& o : q.options) o = filler.fill(o);
        q.answer = filler.fill(q.answer);
    }
    return p;
}

ReadingPassage template_passage(Rng& rng, const std::string& level) {
    const std::string lv = known_level(level) ? level : "cet4";
    const auto& variable = level_list("variable", level);
    // A variable template is taken with probability 0.5, and only when the level has any;
    // otherwise a fixed template is used.
    if (!variable.empty() && rng.uniform() < 0.5) {
        const auto& t = variable[static_cast<size_t>(rng.between(0, static_cast<std::int64_t>(variable.size()) - 1))];
        return fill_template(rng, template_record(t), t.value("variables", nlohmann::json::object()));
    }
    const auto& fixed = level_list("fixed", lv);
    // With no fixed template the result is an empty passage marked "local-template".
    if (fixed.empty()) {
        ReadingPassage none;
        none.source = "local-template";
        return none;
    }
    const auto& t = fixed[static_cast<size_t>(rng.between(0, static_cast<std::int64_t>(fixed.size()) - 1))];
    return fill_template(rng, template_record(t), t.value("variables", nlohmann::json::object()));
}

ReadingPassage generateAiReading(Rng& rng, const std::vector<ReadingPassage>& pool, const std::string& level) {
    // The 0.8 draw is made before the emptiness test, so it consumes a random number even when the
    // pool is empty. An article with empty content falls through to a template.
    if (rng.uniform() < 0.8 && !pool.empty()) {
        const auto& a = pool[static_cast<size_t>(rng.between(0, static_cast<std::int64_t>(pool.size()) - 1))];
        if (!a.content.empty()) return a;
    }
    return template_passage(rng, level);
}

std::int64_t getReadingCount(const std::string& level) {
    // An empty level sums the fixed templates of all four levels; an unknown level counts 0.
    if (level.empty()) {
        std::int64_t n = 0;
        for (const char* lv : kLevels) n += static_cast<std::int64_t>(level_list("fixed", lv).size());
        return n;
    }
    return static_cast<std::int64_t>(level_list("fixed", level).size());
}

std::vector<ReadingPassage> all_templates() {
    std::vector<ReadingPassage> out;
    for (const char* kind : {"fixed", "variable"})
        for (const char* lv : kLevels) {
            const auto& list = level_list(kind, lv);
            for (size_t i = 0; i < list.size(); ++i) {
                ReadingPassage p = template_record(list[i]);
                // Example: the third variable template of cet6 gets "cet6/variable/2".
                p.source = std::string(lv) + "/" + kind + "/" + std::to_string(i);
                out.push_back(std::move(p));
            }
        }
    return out;
}

std::vector<std::pair<std::string, std::int64_t>> reading_tokens(const std::string& text) {
    std::vector<std::pair<std::string, std::int64_t>> counted;
    // Maps each token to its slot in counted, so counted keeps first-appearance order and each
    // token appears once.
    std::map<std::string, size_t> index;
    auto take = [&](std::string token) {
        // Quotes around a word are not part of it ('word' and ships' count as word and ships).
        size_t first = token.find_first_not_of('\'');
        if (first == std::string::npos) return;
        // Only outer apostrophes are removed: "'ships'" becomes "ships", "don't" is unchanged, and
        // a token made only of apostrophes is dropped.
        token = token.substr(first, token.find_last_not_of('\'') - first + 1);
        // The length and stop-word tests apply after the stripping.
        if (token.size() < 3 || stop_words().count(token)) return;
        auto [it, fresh] = index.emplace(token, counted.size());
        if (fresh) counted.emplace_back(std::move(token), 0);
        ++counted[it->second].second;
    };
    std::string token;
    for (char ch : text) {
        // Only ASCII letters and apostrophes build tokens; digits, hyphens and non-ASCII bytes end
        // a token, so "well-known" yields "well" (a stop word) and "known".
        bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '\'';
        if (letter) {
            token += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        } else if (!token.empty()) {
            take(std::move(token));
            token.clear();
        }
    }
    // Flushes a token still open at the end of the text.
    if (!token.empty()) take(std::move(token));
    // Sorting by count alone, stably, keeps appearance order within ties. The cut to 50 drops the
    // least frequent tokens.
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (counted.size() > 50) counted.resize(50);
    return counted;
}

std::vector<ExtractedWord> extract_words(Store& store, const std::string& text) {
    auto tokens = reading_tokens(text);
    std::vector<ExtractedWord> out;
    if (tokens.empty()) return out;
    std::vector<std::string> headwords;
    headwords.reserve(tokens.size());
    for (const auto& token : tokens) headwords.push_back(token.first);
    // One store lookup for all tokens at once.
    const std::set<std::string> known = known_headwords(store, headwords);
    for (auto& [word, n] : tokens) out.push_back({word, n, known.count(word) > 0});
    return out;
}

json readingExtract(Store& store, const std::string& text) {
    auto words = extract_words(store, text);
    json list = json::array();
    for (const auto& w : words)
        list.push_back({{"word", w.word}, {"frequency", w.frequency}, {"context", ""}, {"in_library", w.in_library}});
    return {{"total", words.size()}, {"words", std::move(list)}};
}

json readingLearn(Store& store, const std::string& text) {
    std::int64_t added = 0;
    // The scheduling algorithm is read once for all inserts.
    const Algorithm algorithm = default_algorithm(store);
    for (const auto& w : extract_words(store, text)) {
        // Tokens are unique, so each word not yet in the library is inserted exactly once.
        if (w.in_library) continue;
        NewWord word;
        word.english = w.word;
        word.level = "reading";
        // Every new word is stored with level "reading", and added counts each insert.
        insert_word(store, word, algorithm);
        ++added;
    }
    return {{"added", added}};
}

}  // namespace core
