/*
 * Builds quiz questions from the store's words and records finished quizzes. quizGenerate clamps
 * the count, draws the words and, for any mode but choice, returns them as questions with no
 * options. For choice it draws one pool of random word cards for the whole quiz, gives each card
 * dictionary facts through the caller's lookup, and for every question filters, ranks and
 * de-duplicates that pool before shuffling the options. A part of speech the lookup leaves empty
 * falls back to the abbreviation that opens the Chinese gloss. quizSubmit adds the XP first and
 * then updates two key-value counters, ignoring any exception they throw.
 */
#include "core/practice/quiz.h"

#include "core/base/row.h"
#include "core/base/text.h"
#include "core/store/settings.h"
#include "core/store/tables/words.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

namespace core {

namespace {

// A requested count of 0 means this; any other count is clamped to 1..kMaxCount.
constexpr std::int64_t kDefaultCount = 10;
constexpr std::int64_t kMaxCount = 50;
// Drawn once per quiz; cards with no Chinese text are dropped, so the pool can end up smaller.
constexpr size_t kDistractorPool = 80;
// The option loop stops once the list holds more than this many entries, and the list starts with
// the right answer, so a question gets at most 3 wrong options and 4 in all, or fewer when the
// pool runs short.
constexpr size_t kWrongOptions = 3;
// Example: 10 right out of 10 gives 8 × 10 + 50 = 130 XP, and 9 out of 10 gives 72.
constexpr std::int64_t kXpPerRight = 8;
constexpr std::int64_t kPerfectBonus = 50;

// One part-of-speech name for the dictionary's share codes ("n", "v", "j", "r") and the
// abbreviations that open a Chinese gloss ("vt.", "adj.", "ad.").
std::string canonical_pos(std::string tag) {
    // Trailing dots are stripped so that "vt." becomes "vt" and "adj." becomes "adj"; a tag not
    // listed is returned lower-cased as it is.
    tag = ascii_lower(trim(tag));
    while (!tag.empty() && tag.back() == '.') tag.pop_back();
    if (tag == "n") return "n";
    if (tag == "v" || tag == "vt" || tag == "vi") return "v";
    if (tag == "j" || tag == "a" || tag == "adj") return "adj";
    if (tag == "r" || tag == "ad" || tag == "adv") return "adv";
    if (tag == "i" || tag == "prep") return "prep";
    if (tag == "c" || tag == "conj") return "conj";
    if (tag == "p" || tag == "pron") return "pron";
    return tag;
}

// The main part of speech of a share text such as "n:46/v:54": the largest share.
std::string main_share_pos(const std::string& share) {
    std::string best;
    // Starting at -1 lets even a share of 0 be taken. Because the comparison is strict, a tie
    // keeps the earlier tag. Example: "n:46/v:54" takes n at 46, then v at 54 wins. A part with no
    // colon is skipped, and a value strtol cannot read counts as 0.
    long best_share = -1;
    std::stringstream parts(share);
    std::string part;
    while (std::getline(parts, part, '/')) {
        auto colon = part.find(':');
        if (colon == std::string::npos) continue;
        long value = std::strtol(part.c_str() + colon + 1, nullptr, 10);
        if (value > best_share) {
            best_share = value;
            best = canonical_pos(part.substr(0, colon));
        }
    }
    return best;
}

// The part of speech a gloss opens with ("n. 苹果" gives "n"), or empty.
std::string gloss_pos(const std::string& gloss) {
    std::string_view text = trim(gloss);
    auto dot = text.find('.');
    // The abbreviation must end at a dot within the first six characters, with only ASCII letters
    // before it: "adj. 快的" gives "adj", but a gloss with no early dot gives "".
    if (dot == std::string_view::npos || dot == 0 || dot > 5) return "";
    for (size_t i = 0; i < dot; ++i)
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) return "";
    return canonical_pos(std::string(text.substr(0, dot)));
}

// One possible wrong option: its ready-made option record, plus the texts and facts used to rule
// it out or rank it.
struct Candidate {
    json option;  // QuizOption
    std::string english;
    std::string chinese;
    LexiconFacts facts;
};

// Distance of a frequency rank from another: log ratio, unknown ranks far from everything.
double frequency_distance(std::int64_t a, std::int64_t b) {
    // Rank 0 or a negative rank means unknown. 50 is larger than the log ratio of any two positive
    // int64 ranks (at most about 43.7), so unknown ranks always sort last. Example: ranks 100 and
    // 1000 give ln 10 ≈ 2.30.
    if (a <= 0 || b <= 0) return 50.0;
    return std::fabs(std::log(static_cast<double>(a)) - std::log(static_cast<double>(b)));
}

bool is_synonym(const LexiconFacts& a, const std::string& a_word, const LexiconFacts& b, const std::string& b_word) {
    // Either word listing the other counts. The comparison uses trimmed lower case, which matches
    // the synonyms lexicon_facts stores.
    const std::string la = trim_lower(a_word), lb = trim_lower(b_word);
    return std::find(a.synonyms.begin(), a.synonyms.end(), lb) != a.synonyms.end() ||
           std::find(b.synonyms.begin(), b.synonyms.end(), la) != b.synonyms.end();
}

json option_of(const json& word, bool right) {
    std::string text = row_text(word, "chinese");
    // Only the right option falls back to the English text when the Chinese is empty; wrong
    // options come only from cards whose Chinese text is not empty.
    if (right && text.empty()) text = row_text(word, "english");
    return {{"id", row_int(word, "id")}, {"text", text}, {"phonetic", row_text(word, "phonetic")}};
}

}  // namespace

LexiconFacts lexicon_facts(const json& entry) {
    LexiconFacts facts;
    if (!entry.is_object()) return facts;
    // The share text is tried first; the gloss prefix is used only when it yields nothing.
    facts.pos = main_share_pos(row_text(entry, "pos"));
    if (facts.pos.empty()) facts.pos = gloss_pos(row_text(entry, "translation"));
    facts.frequency_rank = row_int(entry, "frq");
    // The "frq" rank is preferred; "bnc" is used only when "frq" is 0 or below.
    if (facts.frequency_rank <= 0) facts.frequency_rank = row_int(entry, "bnc");
    // The definition carries a line "Synonyms: a, b, c".
    std::stringstream lines(row_text(entry, "definition"));
    std::string line;
    const std::string prefix = "Synonyms: ";
    while (std::getline(lines, line)) {
        // rfind at position 0 is a starts-with test, so only lines that begin with the prefix are
        // read.
        if (line.rfind(prefix, 0) != 0) continue;
        std::stringstream names(line.substr(prefix.size()));
        std::string name;
        while (std::getline(names, name, ','))
            if (auto key = trim_lower(name); !key.empty()) facts.synonyms.push_back(key);
    }
    return facts;
}

json quizGenerate(Store& store, Rng& rng, QuizMode mode, std::int64_t count, WordSource source,
                  const LexiconLookup& lexicon) {
    // Example: a count of 0 gives 10, 80 gives 50 and -3 gives 1.
    const std::int64_t n = std::clamp<std::int64_t>(count == 0 ? kDefaultCount : count, 1, kMaxCount);

    // Restricted to learned words only for WordSource::Learned.
    std::vector<json> words = random_words(store, n, source == WordSource::Learned);

    json questions = json::array();
    // id and correct_id are both the word's id; options stays empty unless the choice branch fills
    // it.
    auto question_of = [&](const json& w) {
        const std::int64_t id = row_int(w, "id");
        return json{{"id", id},
                    {"correct_id", id},
                    {"correct", row_text(w, "english")},
                    {"english", row_text(w, "english")},
                    {"chinese", row_text(w, "chinese")},
                    {"phonetic", row_text(w, "phonetic")},
                    {"options", json::array()},
                    {"type", std::string(to_text(mode))}};
    };
    if (mode != QuizMode::Choice) {
        for (const auto& w : words) questions.push_back(question_of(w));
        return questions;
    }

    // One pool of possible wrong options for the whole quiz, with what the dictionary knows.
    std::vector<Candidate> pool;
    for (const auto& p : random_word_cards(store, static_cast<std::int64_t>(kDistractorPool))) {
        if (row_text(p, "chinese").empty()) continue;
        Candidate c{option_of(p, false), row_text(p, "english"), row_text(p, "chinese"), {}};
        // The lookup is optional; without it, only the part of speech from the gloss is known.
        if (lexicon) c.facts = lexicon(c.english);
        if (c.facts.pos.empty()) c.facts.pos = gloss_pos(c.chinese);
        pool.push_back(std::move(c));
    }

    for (const auto& w : words) {
        json q = question_of(w);
        const std::int64_t id = row_int(w, "id");
        const std::string english = row_text(w, "english");
        const std::string chinese = std::string(trim(row_text(w, "chinese")));
        LexiconFacts facts = lexicon ? lexicon(english) : LexiconFacts{};
        if (facts.pos.empty()) facts.pos = gloss_pos(chinese);

        // Wrong options that cannot pass for right ones: another word, another meaning, no
        // synonym; then the same part of speech first, the nearest frequency next, pool order last.
        std::vector<std::pair<std::pair<int, double>, size_t>> ranked;
        // Seeded with the answer's own trimmed Chinese; chosen wrong options are added as well, so
        // no two options read the same.
        std::set<std::string> texts{chinese};
        for (size_t i = 0; i < pool.size(); ++i) {
            const Candidate& c = pool[i];
            // The word is excluded by id and also by English text compared case-insensitively, so
            // another row holding the same word cannot become a wrong option.
            if (row_int(c.option, "id") == id || trim_lower(c.english) == trim_lower(english)) continue;
            if (is_synonym(facts, english, c.facts, c.english)) continue;
            // Rank 0 only when the answer's part of speech is known and equal to the candidate's.
            int pos_rank = (!facts.pos.empty() && c.facts.pos == facts.pos) ? 0 : 1;
            ranked.push_back({{pos_rank, frequency_distance(facts.frequency_rank, c.facts.frequency_rank)}, i});
        }
        // The keys compare in order, part of speech first and then distance, so a same-part
        // candidate at distance 3.0 still comes before another part at 0.1. The stable sort keeps
        // pool order among equal keys.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        json options = json::array({option_of(w, true)});
        for (const auto& [score, i] : ranked) {
            if (options.size() > kWrongOptions) break;
            const std::string text = std::string(trim(pool[i].chinese));
            if (!texts.insert(text).second) continue;  // two options must not read the same
            options.push_back(pool[i].option);
        }
        std::vector<json> shuffled(options.begin(), options.end());
        // The right answer was placed first, so this shuffle is what hides its position.
        rng.shuffle(shuffled);
        q["options"] = shuffled;
        questions.push_back(std::move(q));
    }
    return questions;
}

json quizSubmit(Store& store, std::int64_t correct, std::int64_t total) {
    // Requiring total > 0 keeps a 0-of-0 quiz from counting as perfect.
    const bool perfect = correct == total && total > 0;
    const std::int64_t xp = kXpPerRight * correct + (perfect ? kPerfectBonus : 0);

    // The XP is written before the counter block, so a failure there does not undo the award.
    settings::set_total_xp(store, settings::total_xp(store).value_or(0) + xp);

    // The counters of the daily tasks and achievements; a broken store leaves them as they are.
    try {
        KvStore& kv = store.kv();
        json sessions = json::object();
        // Malformed JSON or a value that is not an object throws into the catch below. Any
        // exception skips only the writes after it.
        if (auto text = kv.read(kQuizSessionsKey)) sessions = json::parse(*text);
        if (!sessions.is_object()) throw std::runtime_error("vocab_quiz_sessions is not an object");
        const std::string today = store.clock().day_key();
        const std::int64_t done = row_int(sessions, today.c_str());
        // The day key comes from the store's clock, and each call adds 1 to that day's entry.
        sessions[today] = done + 1;
        kv.write(kQuizSessionsKey, sessions.dump());
        if (perfect) {
            double perfect_count = 0;
            if (auto text = kv.read(kPerfectQuizKey)) perfect_count = read_int(*text);
            // A value that is not finite restarts the perfect count at 0 before the increment.
            if (!std::isfinite(perfect_count)) perfect_count = 0;
            kv.write(kPerfectQuizKey, std::to_string(static_cast<std::int64_t>(perfect_count) + 1));
        }
    } catch (const std::exception&) {
    }
    return {{"correct", correct}, {"total", total}, {"xp_gained", xp}, {"perfect", perfect}};
}

}  // namespace core
