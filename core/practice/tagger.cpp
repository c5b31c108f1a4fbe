#include "core/practice/tagger.h"

#include "core/base/text.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace core {

// Generated from ECDICT and WordNet: sorted lines "form\treadings\n". A reading is one letter:
// n singular noun, N plural noun, v base verb, 3 third-person present, p past tense,
// d past participle, g -ing form, a adjective, c comparative, s superlative, b adverb. The
// likeliest reading comes first.
extern const std::string_view kPosLexicon;

namespace {

using enum Tag;

// The order must follow the Tag enum, because names() and tag_named() convert between an index and
// a Tag with static_cast; a Tag added without a name here still compiles but gets an empty name.
constexpr std::array<std::string_view, static_cast<size_t>(Tag::Count_)> kTagNames = {
    "Noun",         "Singular",   "Plural",     "ProperNoun",  "Pronoun",     "Possessive",
    "Verb",         "Copula",     "Modal",      "Auxiliary",   "Infinitive",  "PresentTense",
    "PastTense",    "Participle", "Gerund",     "Negative",    "Adjective",   "Comparative",
    "Superlative",  "Adverb",     "Determiner", "Preposition", "Conjunction", "Particle",
    "QuestionWord", "Value",      "Cardinal",   "Ordinal",     "Expression"};

// ---- lexicon ----------------------------------------------------------------------------

class Lexicon {
public:
    // Rows are views into the text kPosLexicon refers to, kept in source order; readings() can
    // only use binary search because that text is sorted by form. A line without a tab is skipped.
    Lexicon() {
        std::string_view rest = kPosLexicon;
        while (!rest.empty()) {
            size_t nl = rest.find('\n');
            std::string_view line = rest.substr(0, nl);
            // A last line with no trailing newline has nl == npos: substr(0, npos) takes the whole
            // remainder as the line, and rest becomes empty, which ends the loop.
            rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
            size_t tab = line.find('\t');
            if (tab == std::string_view::npos) continue;
            rows_.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        }
    }
    // The readings of a lower-case form, empty when the lexicon lacks it.
    std::string_view readings(std::string_view form) const {
        // Byte-order binary search on the form; a hit must match exactly, so looking up "walk"
        // does not return the row for "walked".
        auto it = std::lower_bound(rows_.begin(), rows_.end(), form,
                                   [](const auto& row, std::string_view f) { return row.first < f; });
        return it != rows_.end() && it->first == form ? it->second : std::string_view{};
    }

private:
    std::vector<std::pair<std::string_view, std::string_view>> rows_;
};

// Built on the first call and shared afterwards; C++ initialises a function-local static only
// once, even with concurrent first calls.
const Lexicon& lexicon() {
    static const Lexicon table;
    return table;
}

// Words whose tags do not come from the lexicon: the closed classes and a few very common words
// whose corpus counts mislead.
const std::unordered_map<std::string_view, TagSet>& closed_words() {
    // The table is built once by an immediately invoked lambda; if a word were put twice, its last
    // put would win.
    static const std::unordered_map<std::string_view, TagSet> table = [] {
        std::unordered_map<std::string_view, TagSet> t;
        auto put = [&](std::initializer_list<std::string_view> words, TagSet tags) {
            for (auto w : words) t[w] = tags;
        };
        put({"the",   "a",    "an",     "this",    "that",    "these", "those", "some",    "any",    "no",
             "every", "each", "either", "neither", "another", "both",  "all",   "several", "enough", "such"},
            {Determiner});
        put({"i",       "me",   "myself",     "you",  "yourself", "yourselves", "he",   "him",
             "himself", "she",  "herself",    "it",   "itself",   "we",         "us",   "ourselves",
             "they",    "them", "themselves", "mine", "yours",    "hers",       "ours", "theirs"},
            {Noun, Pronoun});
        // "her" is only listed as a possessive; settle_closed turns it into an object pronoun when
        // no noun or adjective follows it.
        put({"my", "your", "his", "her", "its", "our", "their"}, {Noun, Pronoun, Possessive});
        put({"everyone", "everybody", "someone", "somebody", "anyone", "anybody", "nobody", "everything", "something",
             "anything", "nothing", "none"},
            {Noun, Singular});
        put({"what", "who", "whom", "whose", "which", "where", "when", "why", "how", "whatever", "whoever", "wherever",
             "whenever"},
            {QuestionWord});
        put({"of",     "in",      "on",         "at",     "by",       "for",     "with",    "from",       "to",
             "into",   "onto",    "about",      "above",  "across",   "after",   "against", "along",      "among",
             "around", "before",  "behind",     "below",  "beneath",  "beside",  "besides", "between",    "beyond",
             "during", "except",  "inside",     "near",   "off",      "out",     "outside", "over",       "past",
             "since",  "through", "throughout", "till",   "toward",   "towards", "under",   "underneath", "until",
             "up",     "upon",    "via",        "within", "without",  "like",    "unlike",  "than",       "as",
             "per",    "despite", "down",       "round",  "opposite", "amid",    "amongst"},
            {Preposition});
        put({"and", "or", "but", "nor", "yet", "because", "although", "though", "unless", "whether", "whereas", "if",
             "while", "so"},
            {Conjunction});
        // tag_text also looks up these entries for negative contractions, so "won't" maps to
        // "will" and gets these tags plus Negative.
        put({"can", "could", "will", "would", "shall", "should", "may", "might", "must", "ought"},
            {Verb, Modal, Auxiliary});
        put({"cannot"}, {Verb, Modal, Auxiliary, Negative});
        put({"am", "is", "are"}, {Verb, Copula, PresentTense});
        put({"was", "were"}, {Verb, Copula, PastTense});
        put({"be"}, {Verb, Copula, Infinitive});
        put({"been"}, {Verb, Copula, Participle});
        put({"being"}, {Verb, Copula, Gerund});
        // "have" and "do" carry both Infinitive and PresentTense here; settle_closed adds
        // Auxiliary when the next word shows they are helping another verb.
        put({"have", "do"}, {Verb, Infinitive, PresentTense});
        put({"has", "does"}, {Verb, PresentTense});
        put({"had", "did"}, {Verb, PastTense});
        put({"having", "doing"}, {Verb, Gerund});
        put({"done"}, {Verb, PastTense, Participle});
        put({"not"}, {Negative});
        put({"never"}, {Adverb, Negative});
        put({"please", "yes", "hello", "hi", "hey", "oh", "wow", "ok", "okay", "thanks", "goodbye", "bye", "ah", "oops",
             "hmm"},
            {Expression});
        put({"zero",     "one",      "two",      "three",   "four",     "five",     "six",     "seven",   "eight",
             "nine",     "ten",      "eleven",   "twelve",  "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
             "eighteen", "nineteen", "twenty",   "thirty",  "forty",    "fifty",    "sixty",   "seventy", "eighty",
             "ninety",   "hundred",  "thousand", "million", "billion",  "dozen"},
            {Value, Cardinal});
        put({"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth", "eleventh",
             "twelfth", "twentieth", "hundredth"},
            {Value, Ordinal});
        put({"very",     "too",     "also",      "just",   "only",   "even",    "still", "already", "always",
             "often",    "usually", "sometimes", "ever",   "again",  "soon",    "now",   "then",    "here",
             "there",    "quite",   "rather",    "almost", "really", "perhaps", "maybe", "however", "instead",
             "together", "away",    "back",      "ago",    "later",  "once",    "twice", "nearly",  "seldom",
             "rarely",   "hardly",  "else",      "abroad", "anyway", "indeed"},
            {Adverb});
        // These are nouns rather than adverbs, so they can act as subjects and as objects in
        // choose.
        put({"today", "tonight", "tomorrow", "yesterday"}, {Noun, Singular});
        put({"many", "few", "much", "more", "most", "less", "least", "little", "other", "own", "same", "last", "next"},
            {Adjective});
        return t;
    }();
    return table;
}

// Linear search over a short literal list.
bool in(std::string_view w, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

// ---- tokens -----------------------------------------------------------------------------

bool ascii_space(char c) { return kAsciiSpace.find(c) != std::string_view::npos; }
// ASCII only; bytes of 0x80 and above are handled by punct_len's table of multi-byte marks.
bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Length of a punctuation mark at `s[i]`: one ASCII character that is neither a letter nor a
// digit, or one of the common typographic and Chinese marks; 0 for a word character.
size_t punct_len(std::string_view s, size_t i) {
    // A non-ASCII byte counts as punctuation only if one of the listed marks starts here, so
    // accented and other non-ASCII letters stay inside words.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return ascii_alnum(static_cast<char>(c)) ? 0 : 1;
    static constexpr std::string_view marks[] = {"\u201c", "\u201d", "\u2018", "\u2019", "\u2014",
                                                 "\u2013", "\u2026", "\uff0c", "\u3002", "\uff01",
                                                 "\uff1f", "\u00bf", "\u00a1", "\u00ab", "\u00bb"};
    // Returns the mark's UTF-8 byte length, which is two for the U+00xx marks and three for the
    // others.
    for (auto m : marks)
        if (s.substr(i, m.size()) == m) return m.size();
    return 0;
}

// Lower case with typographic apostrophes made plain.
std::string normalise(std::string_view text) {
    // Only ASCII capitals are lowered and other bytes are copied unchanged, and the three-byte
    // right single quotation mark becomes a plain apostrophe: "Don’t" becomes "don't".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 3) == "\u2019") {
            out += '\'';
            i += 2;
        } else {
            char c = text[i];
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// start and end are byte offsets [start, end) into the source; question is only set on a
// sentence-ending token whose trailing punctuation held a question mark.
struct Token {
    size_t start, end;
    bool sentence_end = false;
    bool question = false;
};

// Words of the text: runs without blanks, stripped of surrounding punctuation and split at
// hyphens, dashes and slashes between words.
std::vector<Token> tokenize(std::string_view s) {
    // A word from this list followed by exactly "." does not end a sentence ("Mr. Smith"). The
    // entries have no final dot, because stripping removes it ("e.g." leaves "e.g", and an inner
    // '.' never splits a word).
    static const std::string_view abbreviations[] = {"mr", "mrs", "ms",  "dr", "st", "prof", "etc",
                                                     "vs", "e.g", "i.e", "jr", "sr", "no",   "mt"};
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        if (ascii_space(s[i])) {
            ++i;
            continue;
        }
        // [i, j) is the run of non-blank bytes.
        size_t j = i;
        while (j < s.size() && !ascii_space(s[j])) ++j;
        // [i, j) is one chunk; strip punctuation at both ends.
        size_t a = i, b = j;
        // Leading marks are removed one whole mark at a time, using each mark's byte length.
        while (a < b) {
            size_t n = punct_len(s, a);
            if (n == 0) break;
            a += n;
        }
        std::string_view tail;
        // Trailing marks are removed one whole character at a time: the inner loop steps back over
        // UTF-8 continuation bytes (10xxxxxx) to the character's first byte.
        while (b > a) {
            size_t k = b - 1;
            while (k > a && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;  // start of the last character
            if (punct_len(s, k) == 0) break;
            // An apostrophe after s stays with the word (students').
            if (s[k] == '\'' && k > a && (s[k - 1] == 's' || s[k - 1] == 'S') && k + 1 == b) break;
            b = k;
        }
        // The stripped tail keeps everything after the word, so "end?!" has the tail "?!", which
        // marks both a sentence end and a question.
        tail = s.substr(b, j - b);
        if (a < b) {
            // Split at hyphens, dashes and slashes inside the word.
            size_t p = a;
            // k runs up to b inclusive, so the piece after the last separator is emitted.
            // Separators are '-', '/' and any multi-byte mark except the typographic apostrophe:
            // "well-known" gives "well" and "known", but "don’t" stays whole. A plain ASCII
            // apostrophe has length 1, so it never splits.
            for (size_t k = a; k <= b; ++k) {
                bool split = k == b;
                size_t n = 0;
                if (!split && (s[k] == '-' || s[k] == '/' || (n = punct_len(s, k)) > 1)) {
                    if (s[k] == '-' || s[k] == '/') n = 1;
                    if (s.substr(k, 3) == "\u2019") n = 0;  // apostrophe inside a word
                    split = n > 0;
                }
                if (!split) continue;
                // An empty piece is never emitted, so "a--b" gives just "a" and "b".
                if (k > p) out.push_back({p, k});
                if (k == b) break;
                // The next piece starts after the separator; k is set to p - 1 so that the loop's
                // ++k lands on p.
                p = k + n;
                k = p - 1;
            }
        }
        // A sentence ends if the tail holds '.', '!' or '?' or one of their full-width forms. A
        // chunk that is only punctuation, such as a lone "?", pushes no token but marks the word
        // before it.
        bool end = tail.find_first_of(".!?") != std::string_view::npos ||
                   tail.find("\u3002") != std::string_view::npos || tail.find("\uff01") != std::string_view::npos ||
                   tail.find("\uff1f") != std::string_view::npos;
        // The abbreviation exception applies only when the tail is exactly ".", so "Dr." does not
        // end a sentence but "Dr.)" and "etc.!" do.
        if (end && !out.empty() && tail.substr(0, 1) == ".") {
            std::string w = normalise(s.substr(out.back().start, out.back().end - out.back().start));
            if (std::find(std::begin(abbreviations), std::end(abbreviations), w) != std::end(abbreviations) &&
                tail == ".")
                end = false;
        }
        if (end && !out.empty()) {
            out.back().sentence_end = true;
            out.back().question =
                tail.find('?') != std::string_view::npos || tail.find("\uff1f") != std::string_view::npos;
        }
        i = j;
    }
    // The last token always ends a sentence, so every sentence range the later passes build is
    // closed.
    if (!out.empty()) out.back().sentence_end = true;
    return out;
}

// ---- readings ---------------------------------------------------------------------------

TagSet reading_tags(char r) {
    // Maps a lexicon reading letter to its tags; an unknown letter gives an empty set.
    switch (r) {
        case 'n':
            return {Noun, Singular};
        case 'N':
            return {Noun, Plural};
        case 'v':
            return {Verb, Infinitive};
        case '3':
            return {Verb, PresentTense};
        case 'p':
            return {Verb, PastTense};
        case 'd':
            return {Verb, PastTense, Participle};
        case 'g':
            return {Verb, Gerund};
        case 'a':
            return {Adjective};
        case 'c':
            return {Adjective, Comparative};
        case 's':
            return {Adjective, Superlative};
        case 'b':
            return {Adverb};
        default:
            return {};
    }
}

// Readings guessed from the spelling of a word the lexicon lacks.
std::string guess_readings(std::string_view w) {
    // The checks run in order and the first hit wins: "quickly" gives "b", "running" "g", "walked"
    // "pd", "glass" "n", "cats" "N", and anything else falls back to a singular noun. A word
    // starting with a digit gets no readings.
    if (!w.empty() && w[0] >= '0' && w[0] <= '9') return "";
    if (ends_with(w, "ly")) return "b";
    if (ends_with(w, "ing")) return "g";
    if (ends_with(w, "ed")) return "pd";
    for (auto s : {"ous", "ful", "ive", "able", "ible", "less", "ish", "ical", "ic", "al", "ary", "ent", "ant"})
        if (ends_with(w, s)) return "a";
    if (ends_with(w, "ss") || ends_with(w, "us") || ends_with(w, "is")) return "n";
    if (ends_with(w, "s")) return "N";
    return "n";
}

// While readings is non-empty the word is still open and waits for choose; after choose it is
// moved to lexical, and give_sentence_a_verb reads it there.
struct Work {
    Term term;
    std::string readings;  // empty: `term.tags` is fixed
    std::string lexical;   // the readings before the choice
    bool capital = false;
    bool possessive = false;
};

// Whether the "to" before term i follows a word that takes an infinitive ("want to", "able to").
bool takes_infinitive(const std::vector<Work>& w, size_t i) {
    // Term i - 1 is the "to" itself, so the word looked at is the one before it. Stems are
    // compared as prefixes, so "want" covers "wants" and "wanted", and "tri" covers "tried" and
    // "tries"; any adjective ("able to") or question word ("how to") also qualifies.
    if (i < 2) return false;
    const Term& before = w[i - 2].term;
    if (before.tags.has(Adjective) || before.tags.has(QuestionWord)) return true;
    static const std::string_view stems[] = {
        "want",  "need",   "have",  "has",     "had",    "choos",  "chose",  "decid",  "hop",      "plan",
        "tri",   "try",    "lik",   "lov",     "learn",  "agre",   "refus",  "afford", "manag",    "going",
        "began", "begin",  "start", "continu", "seem",   "expect", "promis", "forg",   "remember", "order",
        "wish",  "prefer", "fail",  "able",    "ask",    "tell",   "told",   "allow",  "encourag", "us",
        "help",  "prepar", "offer", "arrang",  "intend", "mean",   "meant",  "way",    "time"};
    for (auto s : stems)
        if (before.normal.compare(0, s.size(), s) == 0) return true;
    return false;
}

bool is_subject_pronoun(std::string_view w) { return in(w, {"i", "you", "we", "they", "he", "she", "it"}); }
// Among pronouns only he, she and it are third singular; other terms count when tagged Singular or
// ProperNoun.
bool third_singular_subject(const Term& t) {
    if (t.tags.has(Pronoun)) return in(t.normal, {"he", "she", "it"});
    return t.tags.has(Singular) || t.tags.has(ProperNoun);
}

// The rules are tried in order and the first that applies returns; chosen receives the reading
// letter taken, or 'n' when a noun is forced. R is never empty here, because only terms with
// readings reach choose, so R[0] is valid.
TagSet choose(const std::vector<Work>& w, size_t i, char& chosen) {
    const Work& cur = w[i];
    const std::string& R = cur.readings;
    auto has = [&](char c) { return R.find(c) != std::string::npos; };
    auto pick = [&](char c) {
        chosen = c;
        return reading_tags(c);
    };
    // A term starts a sentence when it is the first one or follows a sentence end; prev and chain
    // stay null then.
    const bool start = i == 0 || w[i - 1].term.sentence_end;
    // The previous term of the sentence, skipping adverbs and negations for the verb chain.
    const Term* prev = start ? nullptr : &w[i - 1].term;
    const Term* chain = nullptr;
    // chain walks back past non-verb adverbs and a bare "not", so for "will not go" the chain of
    // "go" is "will". It stops at the previous sentence's end.
    for (size_t k = i; !start && k > 0; --k) {
        const Term& t = w[k - 1].term;
        if (k < i && t.sentence_end) break;
        if ((t.tags.has(Adverb) && !t.tags.has(Verb)) || t.tags == TagSet{Negative}) continue;
        chain = &t;
        break;
    }
    // next is null at a sentence end, so no rule looks across sentences.
    const Work* next = i + 1 < w.size() && !cur.term.sentence_end ? &w[i + 1] : nullptr;
    auto next_is_nominal_start = [&] {
        if (!next) return false;
        const TagSet& t = next->term.tags;
        return t.has(Determiner) || t.has(Possessive) || (t.has(Pronoun) && !is_subject_pronoun(next->term.normal)) ||
               t.has(Value);
    };
    // The next word can be a noun if its likeliest reading is nominal, or if its second reading is
    // and its first is not a base verb: readings "an" pass, "vn" do not.
    auto next_can_be_noun = [&] {
        if (!next) return false;
        if (next->readings.empty()) return next->term.tags.has(Noun) && !next->term.tags.has(Pronoun);
        char r = next->readings[0];
        return r == 'n' || r == 'N' ||
               (next->readings.size() > 1 && next->readings.find_first_of("nN") == 1 && next->readings[0] != 'v');
    };

    // After "to", a modal or "do": the base form.
    if (chain && has('v')) {
        // After "to" the base form is taken when it is the likeliest reading, the word has no noun
        // reading, or the word before "to" takes an infinitive; so readings "nv" become a verb in
        // "want to run" but fall through elsewhere.
        if (chain->normal == "to" &&
            (R[0] == 'v' || R.find_first_of("nN") == std::string::npos || takes_infinitive(w, i)))
            return pick('v');
        if (chain->tags.has(Modal) || (chain->tags.has(Auxiliary) && chain->tags.has(Negative)) ||
            in(chain->normal, {"do", "does", "did", "let's", "please"}))
            return pick('v');
    }
    // After a form of "be": progressive, passive or predicate.
    if (chain && chain->tags.has(Copula)) {
        // The order prefers -ing, then participle, then past: "is running" gives 'g' and "was
        // taken" gives 'd'. A bare past reading gets Participle added, since after "be" it reads
        // as a passive.
        for (char c : std::string_view("gdpacsnNb"))
            if (has(c)) {
                TagSet t = pick(c);
                if (c == 'p') t.add(Participle);
                return t;
            }
    }
    // After "have": the participle.
    if (chain && in(chain->normal, {"have", "has", "had", "having", "'ve"}) && (has('d') || has('p'))) {
        TagSet t = pick(has('d') ? 'd' : 'p');
        t.add(Participle);
        return t;
    }
    // A relative "that" after a noun, then a finite verb ("a dog that waits").
    if (prev && prev->normal == "that" && i >= 2 && w[i - 2].term.tags.has(Noun) && (has('3') || has('p')) &&
        R.find_first_of("3p") < R.find_first_of("nN"))
        return pick(has('3') ? '3' : 'p');
    // Inside a noun phrase: adjectives before nouns, else the noun.
    if (prev && (prev->tags.has(Determiner) || prev->tags.has(Possessive) || prev->tags.has(Adjective) ||
                 prev->tags.has(Value) || prev->tags.has(Preposition))) {
        // An adjective is taken only if it ranks above every noun reading and the next word can be
        // a noun ("the cold water"). After a bare preposition, a likeliest -ing reading stays a
        // gerund ("by running"). Otherwise the first nominal or adjectival reading wins, and a
        // word with only -ing readings becomes a singular noun.
        bool after_preposition = prev->tags.has(Preposition) && !prev->tags.has(Determiner);
        if ((has('a') || has('c') || has('s')) && R.find_first_of("acs") < R.find_first_of("nN") && next_can_be_noun())
            return pick(has('a') ? 'a' : has('c') ? 'c' : 's');
        if (after_preposition && has('g') && R[0] == 'g') return pick('g');
        if (size_t k = R.find_first_of("nNacs"); k != std::string::npos) return pick(R[k]);
        if (has('g')) {
            chosen = 'n';
            return {Noun, Singular};
        }
    }
    // After a verb that takes an object: the noun.
    if (prev && prev->tags.has(Verb) && !prev->tags.has(Copula) && !prev->tags.has(Modal) &&
        !prev->tags.has(Auxiliary) && !prev->tags.has(Gerund) &&
        !in(prev->normal, {"let",     "make", "made", "help", "helped", "see",  "saw", "hear", "heard", "watch",
                           "watched", "have", "has",  "had",  "do",     "does", "did", "go",   "goes",  "went"}) &&
        (has('n') || has('N')) && R.find_first_of("nN") < R.find_first_of("ab") && !has('d') && !has('g'))
        return pick(has('n') ? 'n' : 'N');
    // After a subject: the finite verb, unless the sentence ends there or a verb follows (then
    // the two nouns make one: "the kitchen sink", "weather forecasts have").
    const bool verb_follows =
        next && (next->readings.empty() ? next->term.tags.has(Verb) : next->readings.find_first_of("3p") == 0);
    // subject is the chain term. A noun counts only if it is not possessive, the sentence goes on,
    // and no verb follows. A relative who/which/that always counts and is treated as third
    // singular.
    const Term* subject = chain;
    const bool relative = subject && in(subject->normal, {"who", "which", "that"});
    if (subject &&
        ((subject->tags.has(Noun) && !subject->tags.has(Possessive) && next && !verb_follows &&
          (!subject->tags.has(Pronoun) || is_subject_pronoun(subject->normal))) ||
         relative) &&
        (has('3') || has('p') || has('v'))) {
        // Example: "she" before readings "N3" gives '3'; "they" before "vn" gives 'v' plus
        // PresentTense. A past reading is taken for a third-person subject, when there is no base
        // form, or when it outranks the base form.
        bool third = third_singular_subject(*subject) || relative;
        if (third && has('3')) return pick('3');
        if (has('p') && (third || !has('v') || R.find('p') < R.find('v'))) return pick('p');
        if (!third && has('v') && (subject->tags.has(Pronoun) || subject->tags.has(Plural))) {
            TagSet t = pick('v');
            t.add(PresentTense);
            return t;
        }
    }
    // A base form cannot follow a singular noun as its verb: the two nouns make one ("a peace
    // accord", "equal pay").
    if (prev && prev->tags.has(Noun) && !prev->tags.has(Pronoun) && !prev->tags.has(Plural) && R[0] == 'v' &&
        (has('n') || has('N')))
        return pick(has('n') ? 'n' : 'N');
    // At the start of a sentence: a command, or an -ing subject.
    if (start && has('v') && (next_is_nominal_start() || (next && next->term.tags.has(Preposition))) && !cur.capital) {
        TagSet t = pick('v');
        return t;
    }
    // An -ing word that starts a sentence and is followed by a verb is the subject ("Swimming is
    // fun").
    if (start && R[0] == 'g' && next && next->term.tags.has(Verb)) {
        chosen = 'n';
        return {Noun, Singular};
    }
    // The fallback is the likeliest reading; a base verb chosen here is also marked present tense.
    TagSet t = pick(R[0]);
    if (R[0] == 'v') t.add(PresentTense);
    return t;
}

// Tags of the context-dependent closed words.
void settle_closed(std::vector<Work>& w, size_t i) {
    // Runs before choose, so an open next word still has empty tags; that is why the checks look
    // at next_work->readings as well as next->tags.
    Term& t = w[i].term;
    const Term* next = i + 1 < w.size() && !t.sentence_end ? &w[i + 1].term : nullptr;
    const Work* next_work = next ? &w[i + 1] : nullptr;
    const bool start = i == 0 || w[i - 1].term.sentence_end;
    const std::string& n = t.normal;
    auto next_verbish = [&] {
        if (!next_work) return false;
        if (next_work->readings.empty()) return next->tags.has(Verb);
        return next_work->readings[0] == 'v';
    };
    // "to" becomes a particle before a verb or before a word whose likeliest reading is a base
    // verb; otherwise it stays a preposition.
    if (n == "to") {
        if (next_verbish()) t.tags = {Particle};
    } else if (n == "that") {
        if (next && (next->tags.has(Pronoun) || next->tags.has(Determiner) || next->tags.has(Verb) ||
                     next->tags.has(Possessive) || next->tags.has(ProperNoun)))
            t.tags = {Conjunction};
        if (!next) t.tags = {Noun, Pronoun};
    } else if (in(n, {"before", "after", "since", "until", "till"})) {
        if (next && is_subject_pronoun(next->normal) && next->normal != "it") t.tags = {Conjunction};
    } else if (n == "do" || n == "does" || n == "did") {
        if (next && (next->tags.has(Negative) || (start && next->tags.has(Pronoun)) || next_verbish()))
            t.tags.add(Auxiliary);
    } else if (in(n, {"have", "has", "had"})) {
        if (next_work && (next->tags.has(Participle) || next_work->readings.find_first_of("pd") == 0))
            t.tags.add(Auxiliary);
    } else if (n == "so" && next &&
               (next->tags.has(Adjective) || next->tags.has(Adverb) ||
                (next_work && !next_work->readings.empty() &&
                 (next_work->readings[0] == 'a' || next_work->readings[0] == 'b')))) {
        t.tags = {Adverb};
    } else if (n == "like" && i > 0 && !start) {
        const Term& p = w[i - 1].term;
        if ((p.tags.has(Pronoun) && is_subject_pronoun(p.normal)) || p.tags.has(Plural) || p.tags.has(Modal) ||
            p.tags.has(Auxiliary) || p.normal == "to" || p.tags.has(Particle))
            t.tags = {Verb, Infinitive, PresentTense};
    } else if (n == "likes") {
        t.tags = {Verb, PresentTense};
    } else if (n == "her" && next &&
               !(next->tags.has(Noun) || next->tags.has(Adjective) ||
                 (next_work && next_work->readings.find_first_of("nNac") == 0))) {
        t.tags = {Noun, Pronoun};
    } else if (n == "no" && (!next || start)) {
        t.tags = {Expression};
    } else if (n == "will" && i > 0 && w[i - 1].term.tags.has(Determiner)) {
        t.tags = {Noun, Singular};
    } else if (n == "can" && i > 0 && w[i - 1].term.tags.has(Determiner)) {
        t.tags = {Noun, Singular};
    } else if (n == "out" || n == "up" || n == "down" || n == "off" || n == "back" || n == "away") {
        if (!next || !(next->tags.has(Determiner) || next->tags.has(Possessive) || next->tags.has(Noun)))
            t.tags = {Adverb};
    }
}

// A sentence of three words or more that was left without a verb most likely has one that its
// neighbours hid ("The trees in the park bloom in April", "Heat the milk"): the first word
// that can be a verb after a noun, an adjective or a number, or a command's first word, becomes
// one.
void give_sentence_a_verb(std::vector<Work>& w, size_t b, size_t e) {
    // [b, e) is one sentence. The original readings in lexical are used, since the tags are
    // already chosen; closed words have empty lexical and are skipped. "thanks" counts as a
    // third-person form.
    if (e - b < 3) return;
    for (size_t k = b; k < e; ++k)
        if (w[k].term.tags.has(Verb)) return;
    for (size_t k = b; k < e; ++k) {
        const std::string R = w[k].term.normal == "thanks" ? std::string("3") : w[k].lexical;
        if (R.find_first_of("3pv") == std::string::npos || w[k].possessive) continue;
        const Term* prev = k > b ? &w[k - 1].term : nullptr;
        if (prev && !((prev->tags.has(Noun) && !prev->tags.has(Possessive)) || prev->tags.has(Adjective) ||
                      prev->tags.has(Value)))
            continue;
        if (!prev && R.find('v') == std::string::npos) continue;
        // Example, if "bloom" has readings "nv" and follows the singular "park": third is true but
        // there is no '3' and no 'p', and !third fails, so the later 'v' test picks the base verb
        // with PresentTense.
        bool third = prev && third_singular_subject(*prev) && !prev->tags.has(Value);
        char r = !prev                                        ? 'v'
                 : third && R.find('3') != std::string::npos  ? '3'
                 : R.find('p') != std::string::npos           ? 'p'
                 : !third && R.find('v') != std::string::npos ? 'v'
                 : R.find('3') != std::string::npos           ? '3'
                 : R.find('v') != std::string::npos           ? 'v'  // its subject is further back
                                                              : 0;
        if (!r) continue;
        w[k].term.tags = reading_tags(r);
        if (r == 'v' && prev) w[k].term.tags.add(PresentTense);
        return;
    }
}

std::vector<Term> tag_text(std::string_view s) {
    const auto tokens = tokenize(s);
    const auto& closed = closed_words();
    const auto& lex = lexicon();
    std::vector<Work> w;
    w.reserve(tokens.size() + 4);
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& tok = tokens[k];
        Work item;
        item.term.text = std::string(s.substr(tok.start, tok.end - tok.start));
        item.term.normal = normalise(item.term.text);
        item.term.start = tok.start;
        item.term.end = tok.end;
        item.term.sentence_end = tok.sentence_end;
        item.term.question = tok.question;
        // Only an ASCII capital in the first byte counts; text is never empty because tokenize
        // emits no empty tokens.
        item.capital = item.term.text[0] >= 'A' && item.term.text[0] <= 'Z';
        std::string& n = item.term.normal;

        // Contractions: "don't" stays one word; "I'm" becomes "I" and an implied "am".
        std::string implied;
        TagSet implied_tags;
        // The table tags of the base are kept plus Negative; non-copulas also get Auxiliary.
        // Infinitive is removed so "don't" is not read as a base form. A base that is not in the
        // table gets Verb.
        if (ends_with(n, "n't") || n == "cannot") {
            std::string base = n == "cannot" ? "can" : n.substr(0, n.size() - 3);
            if (base == "ca") base = "can";
            if (base == "wo") base = "will";
            if (base == "sha") base = "shall";
            if (base == "ai") base = "is";
            auto it = closed.find(base);
            item.term.tags = it != closed.end() ? it->second : TagSet{Verb};
            item.term.tags.add(Negative);
            if (!item.term.tags.has(Copula)) item.term.tags.add(Auxiliary);
            item.term.tags.remove(Infinitive);
        } else if (n == "let's") {
            item.term.tags = {Verb, Infinitive};
        } else if (size_t ap = n.rfind('\''); ap != std::string::npos && ap > 0) {
            std::string host = n.substr(0, ap);
            std::string clitic = n.substr(ap);
            bool pronoun_host = in(host, {"i", "you", "he", "she", "it", "we", "they", "that", "there", "what", "who",
                                          "where", "here", "how", "this", "when", "why"});
            if (pronoun_host && in(clitic, {"'m", "'re", "'s", "'ve", "'ll", "'d"})) {
                n = host;
                if (clitic == "'m")
                    implied = "am";
                else if (clitic == "'re")
                    implied = "are";
                else if (clitic == "'s")
                    implied = "is";
                else if (clitic == "'ve")
                    implied = "have";
                else if (clitic == "'ll")
                    implied = "will";
                else
                    implied = "would";
                // Each implied word (am, are, is, have, will, would) is in the closed table, so
                // this lookup always finds an entry.
                auto it = closed.find(implied);
                implied_tags = it->second;
                if (implied == "have") implied_tags.add(Auxiliary);
            } else if (clitic == "'s" || clitic == "'") {
                n = host;
                item.possessive = true;
            }
        }
        if (item.term.tags.empty()) {
            // closed.count(n) makes any word in the table use its table tags, whatever its
            // capitals.
            if (n == "i" || !item.capital || k == 0 || tokens[k - 1].sentence_end || closed.count(n)) {
                if (auto it = closed.find(n); it != closed.end()) item.term.tags = it->second;
            }
            if (item.term.tags.empty()) {
                if (!n.empty() && n[0] >= '0' && n[0] <= '9') {
                    item.term.tags = {Value, Cardinal};
                } else if (item.capital && !(k == 0 || tokens[k - 1].sentence_end)) {
                    item.term.tags = {Noun, ProperNoun, Singular};
                } else {
                    std::string_view r = lex.readings(n);
                    item.readings = r.empty() ? guess_readings(n) : std::string(r);
                    // At a sentence start, a capitalised word the lexicon lacks and longer than
                    // one letter is also taken as a proper noun.
                    if (r.empty() && item.capital && n.size() > 1) {
                        item.readings.clear();
                        item.term.tags = {Noun, ProperNoun, Singular};
                    }
                    // Leaves every term with either fixed tags or readings.
                    if (item.readings.empty() && item.term.tags.empty()) item.term.tags = {Noun, Singular};
                }
            }
        }
        if (!implied.empty()) item.term.sentence_end = false;
        w.push_back(std::move(item));
        if (!implied.empty()) {
            Work extra;
            extra.term.normal = implied;
            extra.term.tags = implied_tags;
            // The implied term has no text and a zero-width span at the token's end, so text()
            // spans stay right and getPosTags leaves it out.
            extra.term.start = extra.term.end = tok.end;
            extra.term.sentence_end = tok.sentence_end;
            extra.term.question = tok.question;
            w.push_back(std::move(extra));
        }
    }
    // Closed words that depend on their neighbours, then the open words left to right.
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i].readings.empty()) settle_closed(w, i);
    // Left to right: earlier open words already have their final tags when choose looks back,
    // while later ones only offer their readings.
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i].readings.empty()) continue;
        char chosen = 0;
        w[i].term.tags = choose(w, i, chosen);
        w[i].lexical = std::move(w[i].readings);
        w[i].readings.clear();
        // A possessive overrides whatever reading was chosen.
        if (w[i].possessive) {
            w[i].term.tags = {Noun, Singular, Possessive};
        }
        // A closed word before it may now read differently ("to" before a verb).
        if (i > 0 && w[i].term.tags.has(Verb) && w[i - 1].term.normal == "to" &&
            (w[i].term.tags.has(Infinitive) && !w[i].term.tags.has(PresentTense)))
            w[i - 1].term.tags = {Particle};
    }
    // e ends one past the sentence-ending term; the last term always ends a sentence, and min
    // keeps e in range.
    for (size_t b = 0; b < w.size();) {
        size_t e = b;
        while (e < w.size() && !w[e].term.sentence_end) ++e;
        e = std::min(e + 1, w.size());
        give_sentence_a_verb(w, b, e);
        b = e;
    }
    // Possessives that never passed through choose, such as proper nouns and numbers ("John's",
    // "1990's"), get the Possessive tag here.
    for (auto& item : w)
        if (item.possessive && !item.term.tags.has(Possessive)) item.term.tags.add(Possessive);
    std::vector<Term> out;
    out.reserve(w.size());
    for (auto& item : w) out.push_back(std::move(item.term));
    return out;
}

// ---- patterns ---------------------------------------------------------------------------

bool choice_fits(const Pattern::Choice& c, const Term& t) { return c.is_tag ? t.tags.has(c.tag) : t.normal == c.word; }

// The end (one past the last term) of a match of elements [e, ...) starting at term i, or 0
// when there is none; `limit` is one past the sentence's last term.
size_t match_at(const std::vector<Pattern::Element>& els, size_t e, const std::vector<Term>& terms, size_t i,
                size_t limit) {
    // Each element follows only the first choice that fits the term. If the rest fails after it,
    // the element is skipped when optional, and otherwise the match fails. An all-optional pattern
    // can return i itself, which callers discard as empty.
    if (e == els.size()) return i;
    const auto& el = els[e];
    if (i < limit) {
        for (const auto& c : el.choices)
            if (choice_fits(c, terms[i])) {
                if (size_t end = match_at(els, e + 1, terms, i + 1, limit)) return end;
                break;
            }
    }
    if (el.optional) return match_at(els, e + 1, terms, i, limit);
    return 0;
}

}  // namespace

// Names come out in enum order.
std::vector<std::string_view> TagSet::names() const {
    std::vector<std::string_view> out;
    for (size_t k = 0; k < kTagNames.size(); ++k)
        if (has(static_cast<Tag>(k))) out.push_back(kTagNames[k]);
    return out;
}

// An unknown name throws std::invalid_argument naming it.
Tag tag_named(std::string_view name) {
    for (size_t k = 0; k < kTagNames.size(); ++k)
        if (kTagNames[k] == name) return static_cast<Tag>(k);
    throw std::invalid_argument("unknown tag #" + std::string(name));
}

// Example: "(#Modal|will) not? #Verb" gives three elements: a choice between a tag and a word, an
// optional "not", and a tag. Parentheses do not nest, because the group ends at the first ')'. A
// bare word also ends at '?'.
Pattern::Pattern(std::string_view source) {
    size_t i = 0;
    auto choice_of = [](std::string_view item) {
        Choice c;
        if (item.empty()) throw std::invalid_argument("empty pattern element");
        if (item[0] == '#') {
            c.is_tag = true;
            c.tag = tag_named(item.substr(1));
        } else {
            c.word = ascii_lower(item);
        }
        return c;
    };
    while (i < source.size()) {
        if (ascii_space(source[i])) {
            ++i;
            continue;
        }
        Element el;
        size_t j = i;
        if (source[i] == '(') {
            size_t close = source.find(')', i);
            if (close == std::string_view::npos) throw std::invalid_argument("unbalanced parenthesis in pattern");
            std::string_view inner = source.substr(i + 1, close - i - 1);
            size_t p = 0;
            while (true) {
                size_t bar = inner.find('|', p);
                // When no '|' is left, bar is npos and substr takes the rest of the group.
                el.choices.push_back(choice_of(trim(inner.substr(p, bar - p))));
                if (bar == std::string_view::npos) break;
                p = bar + 1;
            }
            j = close + 1;
        } else {
            while (j < source.size() && !ascii_space(source[j]) && source[j] != '?') ++j;
            el.choices.push_back(choice_of(source.substr(i, j - i)));
        }
        if (j < source.size() && source[j] == '?') {
            el.optional = true;
            ++j;
        }
        elements_.push_back(std::move(el));
        i = j;
    }
    if (elements_.empty()) throw std::invalid_argument("empty pattern");
}

TaggedText::TaggedText(std::string_view text) : source_(text), terms_(tag_text(text)) {}

// Matches never overlap and each stays inside one sentence; after a match the scan resumes at its
// end. Match::last is inclusive.
std::vector<Match> TaggedText::match(const Pattern& pattern) const {
    std::vector<Match> out;
    for (size_t i = 0; i < terms_.size();) {
        size_t limit = i;
        while (limit < terms_.size() && !terms_[limit].sentence_end) ++limit;
        limit = std::min(limit + 1, terms_.size());
        size_t end = match_at(pattern.elements(), 0, terms_, i, limit);
        if (end > i) {
            out.push_back({i, end - 1});
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

bool TaggedText::has(const Pattern& pattern) const {
    for (size_t i = 0; i < terms_.size(); ++i) {
        size_t limit = i;
        while (limit < terms_.size() && !terms_[limit].sentence_end) ++limit;
        limit = std::min(limit + 1, terms_.size());
        if (match_at(pattern.elements(), 0, terms_, i, limit) > i) return true;
    }
    return false;
}

std::string TaggedText::text(const Match& m) const {
    if (m.first >= terms_.size() || m.last < m.first) return {};
    size_t last = std::min(m.last, terms_.size() - 1);
    size_t a = terms_[m.first].start, b = terms_[last].end;
    return source_.substr(a, b - a);
}

std::vector<std::string> TaggedText::words_with(Tag tag) const {
    return terms_.empty() ? std::vector<std::string>{} : words_with(tag, Match{0, terms_.size() - 1});
}

std::vector<std::string> TaggedText::words_with(Tag tag, const Match& m) const {
    std::vector<std::string> out;
    for (size_t i = m.first; i <= m.last && i < terms_.size(); ++i)
        if (terms_[i].tags.has(tag)) out.push_back(terms_[i].text.empty() ? terms_[i].normal : terms_[i].text);
    return out;
}

// A question mark anywhere counts. Also counted: a sentence starting with a question word before a
// verb, or with a non-negated copula, modal, do or have before a pronoun or determiner ("Can you
// help").
bool TaggedText::hasQuestion() const {
    bool at_start = true;
    for (size_t i = 0; i < terms_.size(); ++i) {
        const Term& t = terms_[i];
        if (t.question) return true;
        if (at_start) {
            const Term* next = i + 1 < terms_.size() && !t.sentence_end ? &terms_[i + 1] : nullptr;
            if (t.tags.has(QuestionWord) && next && next->tags.has(Verb)) return true;
            if (next &&
                (t.tags.has(Copula) || t.tags.has(Modal) || in(t.normal, {"do", "does", "did", "have", "has"})) &&
                !t.tags.has(Negative) && (next->tags.has(Pronoun) || next->tags.has(Determiner)))
                return true;
        }
        at_start = t.sentence_end;
    }
    return false;
}

nlohmann::ordered_json to_json(const TaggedTerm& t) {
    std::string joined;
    for (auto name : t.tags.names()) {
        if (!joined.empty()) joined += ", ";
        joined += name;
    }
    // Tag names are joined with ", " in enum order.
    return {{"word", t.word}, {"tag", joined}};
}

nlohmann::ordered_json to_json(const std::vector<TaggedTerm>& terms) {
    auto out = nlohmann::ordered_json::array();
    for (const auto& t : terms) out.push_back(to_json(t));
    return out;
}

// Implied terms are left out, and the Expression tag is removed from every word.
std::vector<TaggedTerm> getPosTags(std::string_view text) {
    std::vector<TaggedTerm> out;
    const TaggedText tagged(text);
    for (const Term& t : tagged.terms()) {
        if (t.text.empty()) continue;
        TagSet tags = t.tags;
        tags.remove(Expression);
        out.push_back({t.text, tags});
    }
    return out;
}

}  // namespace core
