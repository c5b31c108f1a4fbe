/*
 * Checks one English sentence for learner errors in two stages and reports each finding as a typed
 * issue with a Chinese message and a suggestion. The first stage is a table of regular-expression
 * rules, compiled once on first use. Each rule runs over either the sentence as written or its
 * lower-cased copy, optionally filtered by an accept test on the captured parts. The second stage
 * tags the sentence and applies agreement, tense, passive-voice, length, question and "there have"
 * checks; it runs only for sentences of five or more words, and a failure in it is swallowed.
 * checkSentenceGrammar joins both stages into a verdict and one Chinese feedback string, and the
 * to_json overloads serialise issues and results.
 */
#include "core/practice/grammar.h"

#include "core/base/regex.h"
#include "core/base/text.h"
#include "core/practice/tagger.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>

namespace core {

namespace {

// Exact, case-sensitive comparison against each listed word in turn.
bool one_of(std::string_view w, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

// False when the suffix is longer than `s`, so ends_with("s", "ss") is false rather than an
// out-of-range substring.
bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Accepts only ASCII letters of either case. An empty string is false, so an empty capture never
// passes the rules that use this test.
bool letters_only(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Lower-case vowels only. The letter y counts as a consonant, which the past-form and comparative
// helpers rely on (study -> studied).
bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// Counts runs of non-blank characters, where blank means any character of kAsciiSpace: "  go  home
// " gives 2 and an empty text gives 0. The tagger stage uses this count for its length thresholds,
// not the tagger's term count.
size_t word_count(std::string_view text) {
    size_t n = 0;
    bool in_word = false;
    for (char c : text) {
        bool blank = kAsciiSpace.find(c) != std::string_view::npos;
        if (!blank && !in_word) ++n;
        in_word = !blank;
    }
    return n;
}

// The verbs of the third-person and the tagger's agreement checks.
const std::set<std::string_view> kBaseVerbs = {
    "go",   "do",     "have", "make",    "take",   "get",    "say",      "know",   "think", "want",
    "like", "work",   "play", "read",    "write",  "speak",  "study",    "eat",    "drink", "sleep",
    "run",  "walk",   "talk", "give",    "find",   "tell",   "ask",      "try",    "leave", "keep",
    "let",  "begin",  "seem", "need",    "help",   "turn",   "start",    "show",   "hear",  "call",
    "use",  "move",   "live", "believe", "hold",   "bring",  "happen",   "learn",  "teach", "buy",
    "sell", "pay",    "meet", "hope",    "wish",   "expect", "remember", "forget", "watch", "see",
    "look", "listen", "wait", "stay",    "follow", "create", "change",   "grow",   "draw"};

// He/she/it and a word, unless a word before them takes a bare verb after its object or
// inverted subject ("does she like", "let it go", "can he swim"). Each look-behind is of fixed
// length, as PCRE2 requires.
const std::string kThirdPersonPattern = [] {
    // Each listed word adds a look-behind of the form (?<!\bWORD\s), that is, the word followed by
    // exactly one blank. So "does she like" is skipped, while "does  she like" with two spaces
    // still matches.
    std::string p;
    for (const char* w : {"do",    "does",   "did",  "let",   "lets", "make",    "makes",   "made",    "help",
                          "helps", "helped", "see",  "sees",  "saw",  "watch",   "watches", "watched", "hear",
                          "hears", "heard",  "feel", "feels", "felt", "will",    "would",   "can",     "could",
                          "shall", "should", "may",  "might", "must", "doesn't", "didn't",  "don't"})
        p += std::string("(?<!\\b") + w + "\\s)";
    // Runs over the lower-cased sentence. Group 1 is the pronoun and group 2 the letters after it,
    // which must be followed by a blank, the end, or one of . , ! ?. A word with an apostrophe
    // such as "don't" never completes the match and is left to the separate don't rule.
    return p + R"(\b(he|she|it)\s+([a-z]+)(?=\s|$|[.,!?]))";
}();

// A word in -s or -x that is no plural: a verb ("How much is"), a noun in -ss, -us or -is
// ("class", "bus", "basis"), or one in -x ("box").
bool singular_in_s(std::string_view w) {
    // Used by the much and every/each rules to keep such words from being taken as plurals. For
    // example "bus", "class" and "box" give true, while "books" and "boxes" give false.
    return one_of(w, {"is", "was", "has", "does"}) || ends_with(w, "ss") || ends_with(w, "us") || ends_with(w, "is") ||
           ends_with(w, "x");
}

// The present form after he/she/it: "is" for a form of "be", "has" for "have", else the -s form.
std::string third_person_form(std::string_view verb) {
    // For example "are" -> "is" and "have" -> "has". Other verbs go through third_person_s: "go"
    // -> "goes", "study" -> "studies".
    if (one_of(verb, {"am", "are", "be"})) return "is";
    if (verb == "have") return "has";
    return third_person_s(verb);
}

// Past forms of the tense rule: the irregular verbs of its list, and wrongly regularised forms
// paired with the right ones.
const std::map<std::string_view, std::string_view> kPastForms = {
    {"go", "went"},      {"do", "did"},          {"tell", "told"},     {"say", "said"},      {"make", "made"},
    {"take", "took"},    {"get", "got"},         {"see", "saw"},       {"know", "knew"},     {"think", "thought"},
    {"come", "came"},    {"give", "gave"},       {"find", "found"},    {"read", "read"},     {"write", "wrote"},
    {"speak", "spoke"},  {"eat", "ate"},         {"drink", "drank"},   {"sleep", "slept"},   {"run", "ran"},
    {"buy", "bought"},   {"keep", "kept"},       {"hold", "held"},     {"bring", "brought"}, {"leave", "left"},
    {"meet", "met"},     {"pay", "paid"},        {"put", "put"},       {"set", "set"},       {"sit", "sat"},
    {"stand", "stood"},  {"goed", "went"},       {"doed", "did"},      {"haved", "had"},     {"maked", "made"},
    {"runned", "ran"},   {"swimmed", "swam"},    {"writed", "wrote"},  {"speaked", "spoke"}, {"taked", "took"},
    {"buyed", "bought"}, {"thinked", "thought"}, {"sleeped", "slept"}, {"feeled", "felt"},   {"keeped", "kept"},
    {"leaved", "left"},  {"meeted", "met"},      {"readed", "read"}};

// Looks in the table first, so irregular verbs and wrongly regularised forms both map to the right
// past ("go" and "goed" -> "went"). Otherwise a final e takes d (like -> liked), a final y after a
// consonant becomes ied (study -> studied), and anything else takes ed (play -> played). The
// past-time rule uses this for its suggestion, as in "yesterday i go" -> "...went...".
std::string past_form(std::string_view verb) {
    if (auto it = kPastForms.find(verb); it != kPastForms.end()) return std::string(it->second);
    std::string v(verb);
    if (ends_with(v, "e")) return v + "d";
    if (v.size() > 1 && v.back() == 'y' && !is_vowel(v[v.size() - 2])) return v.substr(0, v.size() - 1) + "ied";
    return v + "ed";
}

// The -er comparative of a one-syllable adjective: y becomes ier, a final e takes r, a single
// final consonant after a single vowel doubles (big -> bigger).
std::string comparative(std::string_view adj) {
    // Examples: "big" and "thin" double their last letter (bigger, thinner). "cool" does not,
    // because two vowels precede the l, and "new" does not, because w is excluded. "early" ->
    // "earlier", "nice" -> "nicer", "fast" -> "faster". A word under three letters that ends in
    // neither y nor e just takes er.
    std::string a(adj);
    if (ends_with(a, "y")) return a.substr(0, a.size() - 1) + "ier";
    if (ends_with(a, "e")) return a + "r";
    size_t n = a.size();
    if (n >= 3 && !is_vowel(a[n - 1]) && std::string_view("wxy").find(a[n - 1]) == std::string_view::npos &&
        is_vowel(a[n - 2]) && !is_vowel(a[n - 3]))
        return a + a.back() + "er";
    return a + "er";
}

// ---- the rule table ---------------------------------------------------------------------

enum class Over { Sentence, Lower };

using Captures = Regex::Found;
using Accept = std::function<bool(const Captures&)>;
using Text = std::function<std::string(const Captures&)>;

// One pattern rule. `over` picks the sentence as written or its lower-cased copy, and `caseless`
// is handed to the regex compiler. The message and suggestion are built from the captures of each
// accepted match. A null `accept` reports every match; otherwise a match counts only when accept
// returns true.
struct Rule {
    const char* type;
    Over over;
    bool caseless;
    bool each;  // every non-overlapping match; else one issue when the pattern occurs
    const char* pattern;
    Text message;
    Text suggestion;
    Accept accept = nullptr;
};

// A rule paired with its compiled pattern, built once by rules().
struct CompiledRule {
    Rule rule;
    Regex regex;
};

// A fixed text.
Text fixed(std::string text) {
    // Ignores the captures and always returns the same text.
    return [text = std::move(text)](const Captures&) { return text; };
}

// A text with captured parts: "{1}" is the first captured part.
Text with(std::string templ) {
    // Only a single digit between braces is a placeholder, with "{0}" meaning the whole match: "an
    // {1}" with group 1 "apple" gives "an apple". Anything else, such as "{12}" or a lone brace,
    // is copied literally.
    return [templ = std::move(templ)](const Captures& c) {
        std::string out;
        for (size_t i = 0; i < templ.size(); ++i) {
            if (templ[i] == '{' && i + 2 < templ.size() && templ[i + 1] >= '0' && templ[i + 1] <= '9' &&
                templ[i + 2] == '}') {
                out += c.group(static_cast<size_t>(templ[i + 1] - '0'));
                i += 2;
            } else {
                out += templ[i];
            }
        }
        return out;
    };
}

// Captured part k, lower-cased, is (not) one of a list.
Accept in_list(size_t k, std::set<std::string_view> list, bool wanted = true) {
    // The captured part is lower-cased before lookup, so the list must hold lower-case words. With
    // `wanted` false the test accepts only words absent from the list, which is how the article
    // rules exempt words like "hour".
    return [k, list = std::move(list), wanted](const Captures& c) {
        return list.count(ascii_lower(c.group(k))) == (wanted ? 1u : 0u);
    };
}

// Each row becomes its own rule sharing one fixed message. Each reports at most one issue per
// sentence (each is false) and is compiled case-sensitively unless `caseless` is set.
void add_table(std::vector<Rule>& rules, const char* type, Over over, const char* message,
               std::initializer_list<std::pair<const char*, const char*>> rows, bool caseless = false) {
    for (const auto& [pattern, suggestion] : rows)
        rules.push_back({type, over, caseless, false, pattern, fixed(message), fixed(suggestion)});
}

// Rules are appended in the order they are reported, because checkGrammarRules walks the table
// front to back. Some phrases appear in more than one family: "return back" and "repeat again" sit
// in both the preposition and redundancy tables, so such a sentence gets two issues.
std::vector<Rule> family_rules() {
    std::vector<Rule> r;
    // S rules see the sentence as typed, so their case-sensitive patterns can tell "i" from "I". L
    // rules see the lower-cased copy, where case no longer matters.
    const Over S = Over::Sentence, L = Over::Lower;

    // 1. Capitalization ("i" as a pronoun; the first letter is checked apart).
    r.push_back(
        {"capitalization", S, false, true,
         R"(\bi\s+(?:am|was|have|had|will|would|could|should|like|love|want|need|think|know|believe|hope|wish|can|do|did|don't|didn't|won't|can't)\b)",
         fixed("\"i\" 作为人称代词时应该大写为 \"I\""), [](const Captures& c) { return "I" + c.group(0).substr(1); },
         [](const Captures& c) {
             // "i" and exactly one space after it
             const std::string m = c.group(0);
             return m.size() > 2 && m[1] == ' ' && kAsciiSpace.find(m[2]) == std::string_view::npos;
         }});

    // 2. Articles.
    r.push_back({"article", S, true, true, R"(\ban\s+([bcdfghjklmnpqrstvwxyz]\w*))",
                 fixed("\"an\" 后面跟辅音开头的词时应用 \"a\""), with("a {1}"),
                 in_list(1, {"hour", "honest", "honor", "heir", "honorable"}, false)});
    // Caseless over the sentence as written, so "a apple" suggests "an apple". Words such as
    // "university" or "one" are exempt through the lower-cased exception list.
    r.push_back({"article", S, true, true, R"(\ba\s+([aeiou]\w*))", fixed("\"a\" 后面跟元音开头的词时应用 \"an\""),
                 with("an {1}"),
                 in_list(1,
                         {"university", "unicorn", "unified", "unique", "unit", "united", "useful", "usual", "user",
                          "european", "one", "once"},
                         false)});
    // Matches every a/an plus word in the lower-cased sentence but reports only words in the
    // uncountable list. For example "an advice" gives a message naming "advice" and a suggestion
    // to drop "an".
    r.push_back(
        {"article", L, false, true, R"(\b(a|an)\s+(\w+))", with("\"{2}\" 是不可数名词，前面不能用 \"a/an\""),
         with("去掉 \"{1}\" 或用量词"),
         in_list(2, {"information", "advice",  "knowledge", "research", "progress", "news",      "furniture",
                     "equipment",   "traffic", "music",     "weather",  "homework", "housework", "luggage",
                     "baggage",     "money",   "cash",      "food",     "bread",    "rice",      "water",
                     "air",         "time",    "work",      "fun",      "nature",   "love",      "happiness"})});
    // The look-ahead skips a following article, demonstrative or possessive. Only nouns in the
    // list are reported, so "he is teacher" suggests "a/an/the teacher" while "he is happy"
    // passes.
    r.push_back(
        {"article", L, false, true,
         R"(\b(is|was|becomes|becoming)\s+(?!an?\s+|the\s+|this\s+|that\s+|my\s+|your\s+|his\s+|her\s+|its\s+|our\s+|their\s+)(\w+)\b)",
         with("可数单数名词 \"{2}\" 前通常需要冠词 (a/an/the)"), with("a/an/the {2}"),
         in_list(2, {"student", "teacher", "doctor",   "book",    "car",      "house",   "city",   "country",
                     "friend",  "person",  "child",    "man",     "woman",    "dog",     "cat",    "computer",
                     "phone",   "table",   "chair",    "problem", "solution", "reason",  "result", "example",
                     "fact",    "idea",    "question", "answer",  "plan",     "project", "system", "program",
                     "product", "service", "company",  "team",    "group"})});

    // 3. Agreement. Only a base verb (or a form of "be") after he/she/it is flagged, and not
    // where a bare verb is right ("Does she like", "Let it go", "She can swim"); any other short
    // word there is an adverb, a modal or a past form ("He often goes", "It rained").
    r.push_back({"agreement", L, false, true, kThirdPersonPattern.c_str(), with("主语 {1} 是第三人称单数，动词应加 -s"),
                 [](const Captures& c) { return c.group(1) + " " + third_person_form(c.group(2)); },
                 [](const Captures& c) {
                     // For example "she like tea" gives "she likes" and "it are" gives "it is".
                     // "he often goes" is dropped because "often" is not a base verb.
                     const std::string w = c.group(2);
                     // "read" and "let" are also past forms: "She read a magazine".
                     return (kBaseVerbs.count(w) > 0 && !one_of(w, {"read", "let"})) || one_of(w, {"am", "are", "be"});
                 }});
    // Kept separate from the base-verb rule, whose [a-z]+ word cannot end at an apostrophe: "she
    // don't" -> "she doesn't".
    r.push_back({"agreement", L, false, true, R"(\b(he|she|it)\s+don't\b)",
                 with("\"{1}\" 是第三人称单数，否定应用 \"doesn't\""), with("{1} doesn't")});
    // Plural subjects, including the listed irregular plurals, followed by "doesn't": "they
    // doesn't" -> "they don't".
    r.push_back({"agreement", L, false, true, R"(\b(they|we|you|people|children|men|women|these|those)\s+doesn't\b)",
                 with("\"{1}\" 是复数主语，否定应用 \"don't\""), with("{1} don't")});
    // The apostrophe is optional, so "theres" also matches. Group 1 keeps an article with its
    // trailing blank, so the article reappears in the suggestion. Words in s or x are reported
    // unless they are in the exception list.
    r.push_back(
        {"agreement", L, false, true, R"(\bthere'?s\s+(a\s+|an\s+|the\s+)?(\w+[sx]|children|men|women|people)\b)",
         with("\"There's\" 后面跟复数名词 \"{2}\"，应用 \"There are\""), with("There are {1}{2}"),
         in_list(2, {"news", "physics", "mathematics", "economics", "politics", "series", "species", "means"}, false)});
    // Exactly one word, optionally after "the", must sit between "of" and "are". So "each of the
    // students are" matches, but "one of my friends are" does not.
    r.push_back({"agreement", L, false, true, R"(\b(each|one)\s+of\s+(?:the\s+)?(\w+)\s+are\b)",
                 with("\"{1} of...\" 后面动词应用单数形式 \"is\""), with("{1} of {2} is")});
    r.push_back({"article", L, false, true,
                 R"(\b(in|on|at|by|as)\s+(same|right|left|end|beginning|top|bottom|front|back|way|whole)\b)",
                 with("\"{2}\" 前通常需要 \"the\""), with("in/on/at/by/as the {2}"), [](const Captures& c) {
                     // For each preposition, the nouns that are reported when they follow it
                     // without "the". Any other pairing the pattern admits passes: "at end" and
                     // "by way" are reported, "in front" is not.
                     static const std::map<std::string_view, std::set<std::string_view>> allowed = {
                         {"in", {"same"}},
                         {"on", {"same", "right", "left"}},
                         {"at", {"same", "end", "beginning", "top", "bottom", "front", "back"}},
                         {"by", {"way"}},
                         {"as", {"same", "whole"}}};
                     // Group 1 is always one of the five keys, because the pattern admits only in,
                     // on, at, by or as in the lower-cased text. So at() cannot throw.
                     return allowed.at(c.group(1)).count(c.group(2)) > 0;
                 }});
    // Caseless over the sentence as written, so the captured country keeps the user's casing in
    // the suggestion: "the China" -> "China".
    r.push_back(
        {"article", S, true, true,
         R"(\bthe\s+(China|Japan|France|Canada|Australia|Brazil|India|Germany|Italy|Spain|Russia|Korea|England)\b)",
         with("国家名 \"{1}\" 前通常不加 \"the\""), with("{1}")});

    // 4. Prepositions: table A, the where-rule, table B.
    const char* prep = "介词搭配可能有误";
    // Each row of table A gives at most one issue with the shared message. Several rows carry
    // look-aheads that spare fixed phrases, such as "of course" after "different" or "familiar".
    add_table(
        r, "preposition", L, prep,
        {{R"(\bdepend\s+of\b)", "depend on"},
         {R"(\bdifferent\s+of\b(?!\s+course))", "different from"},
         {R"(\bdifferent\s+than\b)", "different from (英式) 或 different than (美式)"},
         {R"(\binterested\s+of\b)", "interested in"},
         {R"(\bgood\s+in\b(?:\s+(?!bed|the|school|mind)))", "good at"},
         {R"(\bbad\s+in\b(?!\s+the))", "bad at"},
         {R"(\bcongratulate\s+for\b)", "congratulate on"},
         {R"(\bcompare\s+with\b(?:\s+[^t]|$))", "compare to (或 compare with 表示对比)"},
         {R"(\binsist\s+to\b)", "insist on"},
         {R"(\barrive\s+to\b)", "arrive at/in"},
         {R"(\bmarried\s+with\b)", "married to"},
         {R"(\bprovide\s+sb\s+sth\b)", "provide someone with something"},
         {R"(\bprevent\s+to\b)", "prevent from"},
         {R"(\bprohibit\s+to\b)", "prohibit from"},
         {R"(\bdiscuss\s+about\b)", "discuss (不加 about)"},
         {R"(\bemphasize\s+on\b)", "emphasize (不加 on)"},
         {R"(\benter\s+into\b(?:\s+(?!a\s+|an\s+|the\s+|detail|force|effect)))", "enter (不加 into)"},
         {R"(\breturn\s+back\b)", "return (不加 back)"},
         {R"(\brepeat\s+again\b)", "repeat (不加 again)"},
         {R"(\bcomprise\s+of\b)", "comprise (不加 of)"},
         {R"(\bregard\s+as\s+(being)\b)", "regard as (去掉 being)"},
         {R"(\bconsider\s+as\b)", "consider (不加 as)"},
         {R"(\baccuse\s+for\b)", "accuse of"},
         {R"(\bapply\s+for\s+a\s+job\s+in\b)", "apply for a job at/in"},
         {R"(\bsubstitute\s+with\b)", "substitute for"},
         {R"(\bsuffer\s+from\s+(?!cold|flu|fever|pain|disease|illness|headache))",
          "suffer from (疾病) 或 suffer (疼痛等)"},
         {R"(\bdream\s+to\s+do\b)", "dream of doing"},
         {R"(\bsucceed\s+to\s+do\b)", "succeed in doing"},
         {R"(\bbored\s+of\b)", "bored with"},
         {R"(\bfamiliar\s+of\b(?!\s+course))", "familiar with"},
         {R"(\bresponsible\s+for\s+(?:to\s+)?do\b)", "responsible for doing"},
         {R"(\bcapable\s+to\b)", "capable of"},
         {R"(\bapologize\s+for\s+(?:to\s+)?(?:my|your|his|her|our|their))", "apologize to someone for something"}});
    // Caseless, and reports at most one issue. It needs "where", a form of be or have, any run of
    // words, and then at, to or in, as in "where is the station at". It sits between the two
    // tables, so its issue follows table A's.
    r.push_back({"preposition", L, true, false,
                 R"(\b(where)\s+(?:is|are|was|were|has|have)\s+(?:the\s+)?(?:\w+\s+)*(at|to|in)\b)",
                 fixed("Where 句中不需要介词 at/to/in"), fixed("去掉多余的介词")});
    // Table B holds more collocations with the same message. "married with" is also in table A, so
    // "married with a" gives two issues.
    add_table(
        r, "preposition", L, prep,
        {{R"(\bcomplain\s+for\b)", "complain about"},
         {R"(\bcare\s+about\s+to\b)", "care about 或 care for (不用 about to)"},
         {R"(\bconcentrate\s+at\b)", "concentrate on"},
         {R"(\bdepend\s+in\b)", "depend on"},
         {R"(\bfill\s+in\s+(?:the\s+)?(?:form|application|blank)\s+in\b)", "fill in the form / fill out the form"},
         {R"(\bpay\s+attention\s+on\b)", "pay attention to"},
         {R"(\bwait\s+for\b(?:\s+(?!me|you|him|her|it|us|them)))", "wait for (正确用法)"},
         {R"(\bsearch\s+(?!for)\s*\w+\b)", "search for (寻找) vs search (搜查)"},
         {R"(\bgraduate\s+(?!from)\s*(in|at)\b)", "graduate from"},
         {R"(\bstare\s+at\s+on\b)", "stare at (不加 on)"},
         {R"(\breply\s+(?!to)\s*(me|you|him|her))", "reply to (someone)"},
         {R"(\bpay\s+(?!for)\s*(?:a|an|the|my|your|his|her|our|their)\s+\w+)", "pay for (something) 或 pay (someone)"},
         {R"(\bremind\s+(?:me|you|him|her|us|them)\s+of\s+about\b)", "remind someone of/about (二选一)"},
         {R"(\bprotect\s+(?:me|you|him|her|it|us|them)\s+of\b)", "protect from"},
         {R"(\bsearch\s+for\s+of\b)", "search for (不加 of)"},
         {R"(\bresult\s+in\s+from\b)", "result in 或 result from (二选一)"},
         {R"(\bbased\s+in\s+(?:the\s+)?fact\b)", "based on fact"},
         {R"(\bexcited\s+for\s+(?!(?:me|you|him|her|us|them)))", "excited about (日常) 或 excited for (某人)"},
         {R"(\bworried\s+on\b)", "worried about"},
         {R"(\bcurious\s+on\b)", "curious about"},
         {R"(\bproud\s+on\b)", "proud of"},
         {R"(\bscared\s+from\b)", "scared of"},
         {R"(\bafraid\s+from\b)", "afraid of"},
         {R"(\bdifferent\s+with\b)", "different from"},
         {R"(\bsimilar\s+with\b)", "similar to"},
         {R"(\bmarried\s+with\s+(?:a|an|the)\b)", "married to"},
         {R"(\bcover\s+(?:me|you|him|her|it|us|them)\s+with\s+of\b)", "cover with (不加 of)"},
         {R"(\bfight\s+against\s+with\b)", "fight against 或 fight with (二选一)"},
         {R"(\bconnect\s+to\s+with\b)", "connect to 或 connect with (二选一)"}});

    // 5. Word order.
    r.push_back({"word-order", S, true, true,
                 R"(\b(like|love|enjoy|hate|dislike)\s+very\s+much\s+(him|her|it|them|me|us|you|this|that)\b)",
                 fixed("宾语应紧接动词后"), with("{1} {2} very much")});
    // Case-sensitive over the sentence as written, and only for a pronoun subject. "i know what is
    // this" suggests "...what this is...", which swaps groups 2 and 3.
    r.push_back({"word-order", S, false, true,
                 R"(\bi\s+(?:don't\s+)?know\s+(what|where|when|why|how|who)\s+(is|are|was|were|do|does|did)\s+(\w+)\b)",
                 fixed("间接问句中主语应在动词前（陈述语序）"), with("...{1} {3} {2}..."),
                 in_list(3, {"this", "that", "it", "he", "she", "they", "you", "we"})});
    // The suggestion offers both forms, for example "really like" or "like very much" for "very
    // like".
    r.push_back({"word-order", L, false, true, R"(\bvery\s+(like|love|enjoy|hate|want|need|know|understand|believe)\b)",
                 fixed("\"very\" 不能直接修饰动词，应用 \"very much\" 或 \"really\""),
                 with("really {1} 或 {1} very much")});

    // 6. Tense.
    r.push_back({"tense", L, false, true,
                 R"((?:yesterday|last\s+\w+|ago|\d+\s+\w+\s+ago)\s*,?\s+(?:i|you|he|she|it|we|they)\s+(\w+)\b)",
                 with("句中有过去时间词，动词 \"{1}\" 应用过去式"),
                 [](const Captures& c) { return "..." + past_form(c.group(1)) + "..."; },
                 in_list(1, {"go",    "do",    "make",  "take", "say",  "get",  "see",  "know",  "think", "come",
                             "give",  "find",  "want",  "like", "work", "play", "read", "write", "speak", "eat",
                             "drink", "sleep", "run",   "walk", "talk", "buy",  "tell", "ask",   "start", "keep",
                             "hold",  "bring", "leave", "meet", "pay",  "put",  "set",  "sit",   "stand"})});
    // Reports the word after "has/have already" unless it ends in ed, en or t or is a listed
    // participle. The suggestion simply appends ed: "has already finish" -> "already finished".
    r.push_back(
        {"tense", L, false, true, R"(\b(?:has|have)\s+already\s+(\w+)\b(?=\s|$|[.,]))",
         fixed("\"already\" 后动词应用过去分词形式"), with("already {1}ed"), [](const Captures& c) {
             static const std::set<std::string_view> participles = {
                 "done",      "gone",   "seen",       "known",  "taken",  "given",    "written",   "spoken", "eaten",
                 "drunk",     "run",    "come",       "begun",  "broken", "chosen",   "driven",    "fallen", "flown",
                 "forgotten", "frozen", "grown",      "hidden", "kept",   "led",      "lost",      "meant",  "paid",
                 "proven",    "risen",  "said",       "sold",   "slept",  "spent",    "stood",     "struck", "taught",
                 "thought",   "told",   "understood", "won",    "worn",   "bought",   "brought",   "built",  "burnt",
                 "caught",    "dealt",  "dug",        "felt",   "fought", "found",    "got",       "held",   "hung",
                 "hurt",      "laid",   "learnt",     "left",   "lent",   "lit",      "made",      "met",    "put",
                 "quit",      "read",   "rang",       "rose",   "set",    "shot",     "shut",      "sang",   "sank",
                 "sat",       "slid",   "smelt",      "sought", "spat",   "split",    "spoke",     "spread", "sprang",
                 "stole",     "stuck",  "stung",      "stank",  "strode", "strung",   "swept",     "swam",   "swung",
                 "tore",      "threw",  "trod",       "upset",  "wept",   "withdrew", "withstood", "wound",  "wrung"};
             // The list covers participles the suffix test would miss, such as "done" and "made".
             const std::string w = c.group(1);
             return !ends_with(w, "ed") && !ends_with(w, "en") && !ends_with(w, "t") && !participles.count(w);
         }});
    // Reports at most one issue and has no accept test. Any "if <pronoun> <word>, <pronoun> will"
    // is reported, and its message asks the learner to check the if-clause rather than declaring
    // an error.
    r.push_back({"tense", L, false, false,
                 R"(\bif\s+(?:you|he|she|it|they|we|i)\s+\w+\s*,\s*(?:you|he|she|it|they|we|i)\s+will\b)",
                 fixed("条件句 \"if\" 从句用一般现在时，主句用 \"will\" 是标准的。检查 if 从句的时态是否正确"),
                 fixed("If + 一般现在时, ...will + 动词原形")});
    // The greedy .* makes group 2 the last pronoun-plus-word after "for N" or "since" that is
    // followed by a blank, the end or a period. Only an -ed word or one of five participles is
    // reported, as in "since 2019 we lived here" -> "have lived".
    r.push_back({"tense", L, false, true, R"(\b(for\s+\d+|since)\b.*\b(?:i|you|we|they)\s+(\w+)\b(?=\s|$|\.))",
                 with("\"{1}\" 通常与现在完成时连用，应加 \"have\""), with("have {2}"), [](const Captures& c) {
                     const std::string v = c.group(2);
                     return ends_with(v, "ed") || one_of(v, {"gone", "done", "seen", "known", "taken"});
                 }});

    // 7. Singular and plural.
    // A word in -s or -x after this/that is often a verb ("This is", "That makes sense") or a
    // singular noun ("this box", "this class"): only a word the tagger takes for a plural noun
    // and not for a verb is flagged. Inside a sentence "that" before a plural noun is nearly
    // always the conjunction or relative pronoun ("announced that classes would start"), so
    // it counts only as the sentence's first word.
    r.push_back({"singular-plural", L, false, true,
                 R"(\b(this|that)\s+(\w+[sx]|children|men|women|people|teeth|feet|mice|geese)\b)",
                 with("\"{1}\" 后应跟单数名词，但 \"{2}\" 是复数"),
                 [](const Captures& c) { return std::string(c.group(1) == "this" ? "these " : "those ") + c.group(2); },
                 [](const Captures& c) {
                     // The text is the lower-cased sentence, so c.start is 0 only when "that" is
                     // the very first character. A leading blank makes it count as mid-sentence.
                     const std::string w = c.group(2);
                     if (c.group(1) == "that" && c.start != 0) return false;
                     if (one_of(w, {"news", "physics", "mathematics", "economics", "politics", "series", "species",
                                    "means", "measles", "headquarters"}))
                         return false;
                     // Tagging "these " + w puts the word in a plural context. The word is
                     // reported only when the tagger yields exactly two terms and marks the second
                     // Plural but not Verb, so "this books" can become "these books" while a word
                     // also read as a verb is kept.
                     const TaggedText tagged("these " + w);
                     const auto& terms = tagged.terms();
                     return terms.size() == 2 && terms[1].tags.has(Tag::Plural) && !terms[1].tags.has(Tag::Verb);
                 }});
    r.push_back({"singular-plural", L, false, true, R"(\b(these|those)\s+(\w+)\b)",
                 with("\"{1}\" 后应跟复数名词，但 \"{2}\" 是单数"), with("{1} {2}s"), [](const Captures& c) {
                     const std::string w = c.group(2);
                     // Cheap rejections come first: words in s, irregular plurals, words of two
                     // letters or fewer, and determiners, of which the length test already covers
                     // the short ones. The suggestion just appends s: "these book" -> "these
                     // books".
                     if (ends_with(w, "s") ||
                         one_of(w, {"children", "men", "women", "people", "teeth", "feet", "mice", "geese"}) ||
                         w.size() <= 2 || one_of(w, {"a", "an", "the", "my", "your", "his", "her", "our", "their"}))
                         return false;
                     // An adjective or a number comes between "these" and its noun: "these two pictures".
                     const TaggedText tagged("these " + w);
                     const auto& terms = tagged.terms();
                     // Unlike the this/that rule, a tagging that does not give exactly two terms
                     // still reports the word. Only an adjective or number reading clears it.
                     return terms.size() != 2 || !(terms[1].tags.has(Tag::Adjective) || terms[1].tags.has(Tag::Value));
                 }});
    // singular_in_s keeps nouns like "class" and forms like "is" from being reported. So "much
    // books" suggests "many books" while "much class" passes.
    r.push_back({"singular-plural", L, false, true, R"(\bmuch\s+(\w+[sx]|children|people)\b)",
                 with("\"much\" 用于不可数名词，\"{1}\" 是可数名词，应用 \"many\""), with("many {1}"),
                 [](const Captures& c) { return !singular_in_s(c.group(1)); }});
    // Only the listed nouns count, and the suggestion appends s: "a lot of book" -> "a lot of
    // books".
    r.push_back({"singular-plural", L, false, true,
                 R"(\ba\s+lot\s+of\s+(one|thing|person|student|teacher|friend|book|car|house)\b)",
                 fixed("\"a lot of\" 后应用复数名词"), with("a lot of {1}s")});
    r.push_back({"singular-plural", L, false, true, R"(\b(every|each)\s+(\w+[sx]|children|people|men|women)\b)",
                 with("\"{1}\" 后应跟单数名词，但 \"{2}\" 是复数"),
                 [](const Captures& c) {
                     // The suggestion drops the last character: "every students" -> "every
                     // student".
                     std::string w = c.group(2);
                     return c.group(1) + " " + w.substr(0, w.size() - 1);
                 },
                 [](const Captures& c) {
                     // Only a word ending in s can pass, so the irregular plurals and the x words
                     // that the pattern admits are never reported. Nouns like "bus" and the listed
                     // -ics words are also spared.
                     const std::string w = c.group(2);
                     return ends_with(w, "s") && !singular_in_s(w) &&
                            !one_of(w, {"news", "physics", "mathematics", "economics", "politics"});
                 }});

    // 8. Double negatives.
    add_table(r, "double-negative", L, "双重否定不符合规范英语表达",
              {{R"(\bdon't\s+have\s+no\b)", "don't have any"},
               {R"(\bdidn't\s+do\s+nothing\b)", "didn't do anything"},
               {R"(\bcan't\s+find\s+no\b)", "can't find any"},
               {R"(\bwon't\s+do\s+nothing\b)", "won't do anything"},
               {R"(\bhaven't\s+got\s+no\b)", "haven't got any"},
               {R"(\bnever\s+no\b)", "never any / ever"},
               {R"(\bnobody\s+didn't\b)", "nobody did"},
               {R"(\bnothing\s+isn't\b)", "nothing is"},
               {R"(\bhardly\s+no\b)", "hardly any"},
               {R"(\bscarcely\s+no\b)", "scarcely any"}});

    // 9. Comparatives.
    r.push_back({"comparative", L, false, true, R"(\bmore\s+(\w+er)\b)",
                 with("\"{1}\" 已经是比较级，前面不能再加 \"more\""), with("{1}"),
                 in_list(1, {"moreover", "forever"}, false)});
    // Any word ending in est after "most" is reported, with the word alone as the suggestion:
    // "most biggest" -> "biggest".
    r.push_back({"comparative", L, false, true, R"(\bmost\s+(\w+est)\b)",
                 with("\"{1}\" 已经是最高级，前面不能再加 \"most\""), with("{1}")});
    // The one-syllable list feeds comparative(): "more big" -> "bigger", "more cool" -> "cooler".
    r.push_back(
        {"comparative", L, false, true,
         R"(\bmore\s+(big|small|tall|short|fast|slow|new|old|young|warm|cold|clean|dark|light|rich|poor|high|low|long|cheap|near|late|early|hard|soft|thin|thick|fat|sad|glad|mad|hot|cool|nice|fine|wide|deep|tight|loose)\b)",
         with("单音节词 \"{1}\" 的比较级通常加 -er，而不是用 \"more\""),
         [](const Captures& c) { return comparative(c.group(1)); }});
    // Reports each match of very, quite or so, then any single word, then than, such as "very tall
    // than".
    r.push_back({"comparative", L, false, true, R"(\b(very|quite|so)\s+\w+\s+than\b)",
                 fixed("\"than\" 前应是比较级，而不是 \"very/quite/so\""), fixed("使用比较级 (adj-er) + than")});
    // Matches as, then a single word ending in er, then as, such as "as taller as".
    r.push_back({"comparative", L, false, true, R"(\bas\s+\w+er\s+as\b)",
                 fixed("\"as...as\" 结构中应用形容词原级，不能用比较级"), fixed("as + 原级 + as")});

    // 10. Modals.
    r.push_back({"modal", L, false, true, R"(\b(can|will|shall|may|must|might|could|would|should)\s+to\s+(\w+)\b)",
                 with("情态动词 \"{1}\" 后直接跟动词原形，不需要 \"to\""), with("{1} {2}")});
    // The suggestion strips the final s: "cans" -> "can".
    r.push_back({"modal", L, false, true, R"(\b(cans|wills|shalls|mays|musts|coulds|woulds|shoulds)\b)",
                 fixed("情态动词没有第三人称单数形式"), [](const Captures& c) {
                     std::string w = c.group(1);
                     return w.substr(0, w.size() - 1);
                 }});
    // The character class [ed] only asks for a final e or d. Accept narrows this to all-letter
    // words ending in ed, each of which is reported with a generic suggestion.
    r.push_back({"modal", L, false, true, R"(\bmust\s+have\s+(\w+[ed])\b)",
                 with("\"must have\" 后跟过去分词，\"{1}\" 可能不是正确的过去分词形式"), fixed("must have + 过去分词"),
                 [](const Captures& c) { return letters_only(c.group(1)) && ends_with(c.group(1), "ed"); }});

    // 11. Gerund and infinitive.
    r.push_back(
        {"gerund", L, false, true,
         R"(\b(enjoy|mind|suggest|avoid|consider|finish|practice|risk|imagine|miss|keep|recommend|can't help|give up|put off)\s+to\s+(\w+)\b)",
         with("\"{1}\" 后应跟动名词 (动词-ing)，而不是不定式"), with("{1} {2}ing")});
    r.push_back(
        {"infinitive", L, false, true,
         R"(\b(want|decide|hope|expect|plan|promise|need|learn|fail|afford|agree|refuse|manage|offer|prepare|pretend|seem|tend|threaten)\s+(\w+ing)\b)",
         with("\"{1}\" 后应跟不定式 (to + 动词原形)，而不是动名词"), [](const Captures& c) {
             // Strips the last three characters: "want going" -> "want to go".
             std::string w = c.group(2);
             return c.group(1) + " to " + w.substr(0, w.size() - 3);
         }});
    // Matches make, let or have, then an object pronoun or someone/somebody, then to and a verb:
    // "make him to go" -> "make him go".
    r.push_back({"infinitive", L, false, true,
                 R"(\b(make|let|have)\s+(?:me|you|him|her|it|us|them|someone|somebody)\s+to\s+(\w+)\b)",
                 with("\"{1}\" 后跟动词原形，省略 \"to\""), with("{1} {2}")});
    // Any all-letter word after "look forward to" that does not already end in ing gets ing
    // appended: "look forward to see" -> "look forward to seeing".
    r.push_back({"gerund", L, false, true, R"(\blook\s+forward\s+to\s+(\w+)\b)",
                 fixed("\"look forward to\" 后应跟动名词 (动词-ing)"), with("look forward to {1}ing"),
                 [](const Captures& c) { return letters_only(c.group(1)) && !ends_with(c.group(1), "ing"); }});
    // No accept test, so every "be worth to X" is reported, with X plus ing as the suggestion.
    r.push_back({"gerund", L, false, true, R"(\b(?:is|are|was|were)\s+worth\s+to\s+(\w+)\b)",
                 fixed("\"be worth\" 后应跟动名词 (动词-ing)"), with("be worth {1}ing")});
    // "can't help" is also in the gerund rule above, so "can't help to laugh" is reported by both
    // rules.
    r.push_back({"gerund", L, false, true, R"(\bcan't\s+help\s+to\s+(\w+)\b)", fixed("\"can't help\" 后应跟动名词"),
                 with("can't help {1}ing")});
    // Skips words already in ing or ed. For example "are used to work" suggests "be used to
    // working".
    r.push_back({"gerund", L, false, true, R"(\b(?:am|is|are|was|were)\s+used\s+to\s+(\w+)\b)",
                 fixed("\"be used to\" 是习惯做某事，后跟动名词 (动词-ing)"), with("be used to {1}ing"),
                 [](const Captures& c) {
                     const std::string w = c.group(1);
                     return letters_only(w) && !ends_with(w, "ing") && !ends_with(w, "ed");
                 }});
    // Matches he, she, it or they plus a word ending in s after suggest, insist, recommend, demand
    // or propose that. The suggestion drops the final s: "suggest that he works" -> "suggest that
    // he work".
    r.push_back({"infinitive", L, false, true,
                 R"(\b(suggest|insist|recommend|demand|propose)\s+that\s+(?:he|she|it|they)\s+(\w+s)\b)",
                 with("\"{1} that\" 后的动词用原形（虚拟语气）"), [](const Captures& c) {
                     std::string w = c.group(2);
                     return c.group(1) + " that " + w.substr(0, w.size() - 1);
                 }});

    // 12. Redundancy.
    add_table(r, "redundancy", L, "语义重复",
              {{R"(\badvance\s+forward\b)", "advance"},
               {R"(\bproceed\s+forward\b)", "proceed"},
               {R"(\blater\s+time\b)", "later"},
               {R"(\brepeat\s+again\b)", "repeat"},
               {R"(\breturn\s+back\b)", "return"},
               {R"(\bjoin\s+together\b)", "join"},
               {R"(\bcombine\s+together\b)", "combine"},
               {R"(\bconnect\s+together\b)", "connect"},
               {R"(\brefer\s+back\b)", "refer"},
               {R"(\bfreeze\s+up\b)", "freeze"},
               {R"(\bmeet\s+together\b)", "meet"},
               {R"(\bfinal\s+outcome\b)", "outcome"},
               {R"(\bpast\s+history\b)", "history"},
               {R"(\bforeign\s+imports\b)", "imports"},
               {R"(\bstill\s+continues?\b)", "continues"},
               {R"(\bcompletely\s+destroyed\b)", "destroyed"},
               {R"(\babsolutely\s+essential\b)", "essential"},
               {R"(\bclose\s+proximity\b)", "near / close"},
               {R"(\bend\s+result\b)", "result"}});

    // 13. Confusable words: one note each, over the sentence as written.
    const std::pair<const char*, const char*> confusables[] = {
        {R"(\bits\s+(?:a|an|the|not|very|quite)\b)", "its (所有格) vs it's (it is)"},
        {R"(\bits'\b)", "its 没有撇号"},
        {R"(\byour\s+(?:a|an|the|not|very|quite|also|just|only)\b)", "your (你的) vs you're (you are)"},
        {R"(\btheir\s+(?:a|an|the|not|very|quite|also|just|only|going)\b)",
         "their (他们的) vs there (那里) / they're (they are)"},
        // "youre" and "theirs" only: the correct "your" and "their" are no confusion.
        {R"(\byoure\b)", "you're (你是) vs your (你的)"},
        {R"(\btheirs\b)", "there's (there is) vs theirs (他们的)"},
        {R"(\bwhos\s+(?:a|an|the)\b)", "who's (who is) vs whose (谁的)"},
        {R"(\baffect\s+(?:the|a)\s+(?!(?:outcome|result|change)))", "affect (v.影响) vs effect (n.效果)"},
        {R"(\ba?lot\s+(?:more|less|better|worse)\b)", "\"a lot\" 是分开的两个词"},
        {R"(\balot\b)", "\"a lot\" 是分开的两个词"},
        {R"(\bcan\s+not\b(?!\s+only))", "\"cannot\" 应连写（除非强调 not）"},
        {R"(\bevery[\s-]day\s+(?:i|you|he|she|it|we|they|work|go|do))", "every day (每天) vs everyday (日常的)"},
        {R"(\bloose\s+(?:to|for|in|on|at)\b)", "lose (v.丢失) vs loose (adj.松的)"},
        {R"(\blose\s+(?:weight|touch|control|sight|hope|faith|interest)\b(?!(?:r|s|t)))", "lose (正确拼写)"},
        {R"(\bthan\s+me\b(?:$|\.|,))", "正式语境应用 'than I'（口语中 'than me' 也可以）"},
        {R"(\bdiffer\s+than\b)", "一般用 different from（美式口语用 different than）"},
        {R"(\bcenter\s+around\b)", "center around 是非标准用法，建议用 center on"},
        {R"(\bcould\s+of\b)", "\"could of\" 是口语发音误导，应写为 \"could have\""},
        {R"(\bshould\s+of\b)", "\"should of\" 应写为 \"should have\""},
        {R"(\bwould\s+of\b)", "\"would of\" 应写为 \"would have\""},
        {R"(\bmust\s+of\b)", "\"must of\" 应写为 \"must have\""},
        {R"(\bmore\s+better\b)", "比较级重复：more better → better"},
        {R"(\bmore\s+bigger\b)", "比较级重复：more bigger → bigger"},
        {R"(\bmore\s+importanter\b)", "imporanter 不是标准比较级，应用 more important"},
        {R"(\bmost\s+best\b)", "最高级重复：most best → best"},
        {R"(\b(?:very|so|too)\s+more\b)", "very/so/too 不能直接修饰比较级，应用 much more"},
        {R"(\bless\s+less\b)", "重复：less less → less"},
        {R"(\banyways\b)", "anyway 没有 s，'anyways' 是非标准用法"},
        {R"(\bthats\s+(?:a|the|not|why|what|when|where|how)\b)", "\"thats\" 应写为 \"that's\" (that is)"},
        {R"(\bdont\s+(?:have|know|think|want|like|go|do|be))", "\"dont\" 应有撇号 \"don't\""},
        {R"(\bdoesnt\b)", "\"doesnt\" 应有撇号 \"doesn't\""},
        {R"(\bisnt\b)", "\"isnt\" 应有撇号 \"isn't\""},
        {R"(\bwont\s+(?:be|go|do|have|get|make|take|need))", "\"wont\" 应有撇号 \"won't\""},
        {R"(\bcouldnt\b)", "\"couldnt\" 应有撇号 \"couldn't\""},
        {R"(\bwouldnt\b)", "\"wouldnt\" 应有撇号 \"wouldn't\""},
        {R"(\bsuppose\s+to\b)", "\"suppose to\" 应写为 \"supposed to\""},
        {R"(\buse\s+to\s+(?:be|live|work|go|have|play|study|like|think|say|call|know))",
         "\"use to\" 应写为 \"used to\""}};
    // Each confusable becomes its own rule, case-sensitive over the sentence as written. Each
    // reports at most one issue, with its note after a fixed prefix and a generic suggestion to
    // check the context.
    for (const auto& [pattern, note] : confusables)
        r.push_back({"confusable", S, false, false, pattern, fixed(std::string("可能的用词混淆：") + note),
                     fixed("请确认上下文")});

    // 14. Subjunctive.
    r.push_back({"subjunctive", L, false, true, R"(\bif\s+(i|he|she|it)\s+was\b(?!\s+(?:not|only|actually|really)\b))",
                 with("\"If {1} was\" 在虚拟条件句中应用 \"were\""), with("if {1} were")});
    // Same shape as the if-was rule above: "wish i was" -> "wish i were".
    r.push_back({"subjunctive", L, false, true, R"(\bwish\s+(i|he|she|it)\s+was\b)",
                 fixed("\"wish\" 后应用虚拟语气 \"were\""), with("wish {1} were")});
    return r;
}

const std::vector<CompiledRule>& rules() {
    // Built on the first call through a function-local static, so compilation happens once and
    // later calls reuse the table. The pattern pointers stay valid because they point at string
    // literals or at the static kThirdPersonPattern.
    static const std::vector<CompiledRule> compiled = [] {
        std::vector<CompiledRule> out;
        for (auto& rule : family_rules()) {
            // Each pattern is compiled with its rule's caseless flag; the rule is then moved into
            // the table together with its lambdas.
            Regex regex(rule.pattern, rule.caseless);
            out.push_back({std::move(rule), std::move(regex)});
        }
        return out;
    }();
    return compiled;
}

// ---- the tagger stage -------------------------------------------------------------------

// Whether a term is the word `w`; a negative contraction also counts as its verb ("don't" as
// "do").
bool term_is(const Term& t, std::string_view w) {
    // An exact match on the term's normal form comes first. Otherwise a term tagged Negative and
    // ending in n't has the n't removed and the irregular stems restored. So "don't" counts as
    // "do", "can't" as "can", "won't" as "will", "shan't" as "shall" and "isn't" as "is".
    if (t.normal == w) return true;
    if (!t.tags.has(Tag::Negative) || !ends_with(t.normal, "n't")) return false;
    std::string base = t.normal.substr(0, t.normal.size() - 3);
    if (base == "ca") base = "can";
    if (base == "wo") base = "will";
    if (base == "sha") base = "shall";
    return base == w;
}

// True when any term matches any listed word under term_is, so negatives count: "Why don't you
// go?" contains "do".
bool contains_any(const TaggedText& text, std::initializer_list<std::string_view> words) {
    for (const Term& t : text.terms())
        for (auto w : words)
            if (term_is(t, w)) return true;
    return false;
}

}  // namespace

// Examples: "plays", "studies", "goes", "watches", "fixes". With `with_z` false, "buzz" becomes
// "buzzs" rather than "buzzes". An empty verb is returned unchanged.
std::string third_person_s(std::string_view verb, bool with_z) {
    std::string v(verb);
    if (v.empty()) return v;
    // A final y after a vowel keeps its y (plays, says); after a consonant it becomes ies.
    if (v.back() == 'y') return v.size() > 1 && is_vowel(v[v.size() - 2]) ? v + "s" : v.substr(0, v.size() - 1) + "ies";
    if (ends_with(v, "o") || ends_with(v, "ch") || ends_with(v, "sh") || ends_with(v, "s") || ends_with(v, "x") ||
        (with_z && ends_with(v, "z")))
        return v + "es";
    return v + "s";
}

// The first-letter check runs before the table, so its issue leads the list, followed by rule
// issues in table order.
std::vector<GrammarIssue> checkGrammarRules(std::string_view sentence) {
    std::vector<GrammarIssue> issues;
    const std::string S(sentence);
    const std::string L = ascii_lower(S);
    // The first letter (the only rule that is not a pattern).
    if (!S.empty() && S[0] >= 'a' && S[0] <= 'z') {
        // Only an ASCII lower-case first character is reported; a sentence starting with a blank,
        // digit or quote is not. The suggestion is the whole sentence with that letter in upper
        // case.
        std::string fixed = S;
        fixed[0] = static_cast<char>(fixed[0] - 'a' + 'A');
        issues.push_back({"capitalization", "句子首字母应大写", fixed});
    }
    for (const auto& [rule, regex] : rules()) {
        const std::string& text = rule.over == Over::Sentence ? S : L;
        // A rule with `each` set reports every accepted non-overlapping match. Any other rule
        // looks only at the first match, and if accept rejects it no later match is tried.
        if (rule.each) {
            for (const auto& found : regex.find_all(text))
                if (!rule.accept || rule.accept(found))
                    issues.push_back({rule.type, rule.message(found), rule.suggestion(found)});
        } else if (auto found = regex.find(text); found && (!rule.accept || rule.accept(*found))) {
            issues.push_back({rule.type, rule.message(*found), rule.suggestion(*found)});
        }
    }
    return issues;
}

std::vector<GrammarIssue> nlpCheckGrammar(std::string_view text) {
    std::vector<GrammarIssue> issues;
    // A blank text gives no issues and is never tagged. This early return also guarantees
    // trimmed.back() below has a character to read.
    if (trim(text).empty()) return issues;
    const TaggedText tagged(text);
    // Counts whitespace-separated words, independent of the tagger's terms. The no-verb check
    // needs more than two words, and the length check fires above 30.
    const size_t words = word_count(text);

    // 1. No verb at all.
    if (tagged.verbs().empty() && words > 2)
        issues.push_back({"sentence-structure", "这个句子缺少动词", "检查是否遗漏了谓语动词"});

    // 2. A third-person singular subject opening a clause, then a bare verb of the base-verb list.
    static const Pattern subject_verb(
        "(he|she|it|this|that|everyone|everybody|someone|somebody|nobody|each|either|neither) #Adverb? #Verb");
    // "no one" has its own pattern because its subject spans two terms; both patterns go through
    // the same loop.
    static const Pattern no_one_verb("no one #Adverb? #Verb");
    const auto& terms = tagged.terms();
    for (const Pattern* p : {&subject_verb, &no_one_verb}) {
        for (const Match& m : tagged.match(*p)) {
            // A subject counts only at the start of the text, right after a term that ends a
            // sentence, or right after a conjunction.
            const bool opens_clause =
                m.first == 0 || terms[m.first - 1].sentence_end || terms[m.first - 1].tags.has(Tag::Conjunction);
            // The verb is the match's last term, after an optional adverb.
            const Term& verb = terms[m.last];
            // "Neither do I": the subject comes after the verb.
            const bool inverted = m.last + 1 < terms.size() && !verb.sentence_end &&
                                  one_of(terms[m.last + 1].normal, {"i", "you", "we", "they", "he", "she", "it"});
            // Reported only for a clause-opening, uninverted subject whose verb the tagger marks
            // Infinitive and which is also in kBaseVerbs. So "She often walk" yields "She walks"
            // when the tagger reads "walk" that way.
            if (!opens_clause || inverted || !verb.tags.has(Tag::Infinitive) || !kBaseVerbs.count(verb.normal))
                continue;
            const Term& first = terms[m.first];
            // For "no one" the subject is read from the tagged text over its first two terms;
            // otherwise it is the first term's text as written. The suggestion leaves out any
            // adverb.
            std::string subject = p == &no_one_verb ? tagged.text({m.first, m.first + 1}) : first.text;
            issues.push_back({"nlp-agreement", "NLP检测：主语 \"" + subject + "\" 是第三人称单数，动词应加 -s",
                              subject + " " + third_person_s(verb.normal, false)});
        }
    }

    // 3. Past and present mixed in one clause.
    static const Pattern past("#PastTense"), base("#Infinitive");
    // Needs a past-tense term, a bare-form term and is, are or am all together. Any of which,
    // that, who, whom or whose suppresses the issue. At most one issue per text.
    if (tagged.has(past) && tagged.has(base) && contains_any(tagged, {"is", "are", "am"}) &&
        !contains_any(tagged, {"which", "that", "who", "whom", "whose"}))
        issues.push_back({"nlp-tense", "NLP检测：句子中混用了过去时和现在时", "检查时态是否应保持一致"});

    // 4. Passive voice twice or more.
    static const Pattern passive("(was|were|been|being) #PastTense");
    // Counts every was/were/been/being followed by a past-tense term. Two or more matches are
    // reported once, with the count in the message.
    if (size_t n = tagged.match(passive).size(); n >= 2)
        issues.push_back(
            {"nlp-style", "句子有 " + std::to_string(n) + " 处被动语态，建议简化", "考虑用主动语态替换部分被动表达"});

    // 5. Too long.
    if (words > 30)
        issues.push_back({"nlp-style", "句子过长（" + std::to_string(words) + " 个词），建议拆分成短句",
                          "将长句拆分成 2-3 个短句，提高可读性"});

    // 6. A question word without an auxiliary.
    const std::string_view trimmed = trim(text);
    // trimmed is non-empty because blank input returned early. Because the test reads the trimmed
    // text, blanks after a final ? do not hide it.
    if (trimmed.back() == '?' && !terms.empty()) {
        const Term* first = nullptr;
        // The first term with non-empty text is taken as the opening word.
        for (const Term& t : terms)
            if (!t.text.empty()) {
                first = &t;
                break;
            }
        // Reported only when no auxiliary or modal appears anywhere, negatives included through
        // term_is. So "Where you go?" is reported and "Where don't you go?" is not.
        if (first && one_of(first->normal, {"what", "where", "when", "why", "how", "who", "whom", "whose", "which"}) &&
            !contains_any(tagged, {"do", "does", "did", "is", "are", "was", "were", "have", "has", "had", "can",
                                   "could", "will", "would", "shall", "should", "may", "might"}))
            issues.push_back(
                {"nlp-word-order", "特殊疑问句需要助动词或情态动词", "在疑问词后加 do/docs/did/is/are 等助动词"});
    }

    // 7. "there have".
    for (size_t i = 0; i + 1 < terms.size(); ++i)
        if (terms[i].normal == "there" && term_is(terms[i + 1], "have") && !terms[i].sentence_end) {
            // Needs "there" directly followed by "have" or its negative, with "there" not ending
            // its sentence, so "...over there. Have you..." is skipped. "there has" does not
            // match, and only the first occurrence is reported.
            issues.push_back(
                {"nlp-grammar", "\"there have\" 应改为 \"there is/are\"", "there is/are + 名词（表示存在，不是拥有）"});
            break;
        }
    return issues;
}

GrammarResult checkSentenceGrammar(std::string_view sentence) {
    GrammarResult result;
    // Blank input returns the default result at once, without running any rule.
    if (trim(sentence).empty()) return result;
    result.has_feedback = true;
    result.issues = checkGrammarRules(sentence);
    // The tagger stage runs only for five or more whitespace-separated words. Its issues are
    // appended only when it completes, so a throw part-way adds none of them.
    if (word_count(sentence) >= 5) {
        try {
            auto more = nlpCheckGrammar(sentence);
            result.issues.insert(result.issues.end(), more.begin(), more.end());
        } catch (const std::exception&) {
            // The tagger stage only adds; its failure leaves the rule families' verdict.
        }
    }
    // The sentence counts as correct only when neither stage found anything, including the
    // first-letter check.
    result.correct = result.issues.empty();
    if (result.correct) {
        result.feedback_cn = "句子语法正确!";
    } else {
        // Issues are joined with ";", each written as message:suggestion, or as the message alone
        // when the suggestion is empty. Two issues therefore give "m1:s1;m2:s2".
        for (const auto& issue : result.issues) {
            if (!result.feedback_cn.empty()) result.feedback_cn += ";";
            result.feedback_cn += issue.suggestion.empty() ? issue.message : issue.message + ":" + issue.suggestion;
        }
    }
    return result;
}

// ordered_json keeps keys in insertion order, so the output reads type, message, suggestion.
nlohmann::ordered_json to_json(const GrammarIssue& issue) {
    return {{"type", issue.type}, {"message", issue.message}, {"suggestion", issue.suggestion}};
}

nlohmann::ordered_json to_json(const std::vector<GrammarIssue>& issues) {
    auto out = nlohmann::ordered_json::array();
    for (const auto& i : issues) out.push_back(to_json(i));
    return out;
}

nlohmann::ordered_json to_json(const GrammarResult& result) {
    nlohmann::ordered_json out = {{"correct", result.correct}, {"issues", to_json(result.issues)}};
    // feedback_cn is written only when has_feedback is set, which checkSentenceGrammar does for
    // any non-blank sentence.
    if (result.has_feedback) out["feedback_cn"] = result.feedback_cn;
    return out;
}

}  // namespace core
