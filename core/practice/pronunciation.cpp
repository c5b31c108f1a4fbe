/*
 * Gives pronunciation help for one English word: spelling-to-sound hints from a rule table, a
 * rough syllable split, and a character-by-character score of what the learner typed against the
 * target. The two rule tables are compiled into regex lists once, on first use, and are always
 * walked in table order. getPronunciationHints reports every matching hint, while
 * analyzePronunciation compares the two texts, picks feedback by score band and chooses one
 * suggestion. Both functions use split_syllables, and to_json serialises the result. Text is split
 * into UTF-8 characters, so a multibyte letter counts as a single position.
 */
#include "core/practice/pronunciation.h"

#include "core/base/regex.h"
#include "core/base/text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace core {

namespace {

// One table entry: pattern is the regex source, and text is the Chinese hint shown when it
// matches.
struct Rule {
    const char* pattern;
    const char* text;
};

// Spelling-to-sound hints, tested in this order on the word as passed in (case matters).
constexpr Rule kHints[] = {
    {"^kn", "k 不发音（如 know, knife, knee）"},
    {"^wr", "w 不发音（如 write, wrong, wrist）"},
    {"^ps", "p 不发音（如 psychology, pseudonym）"},
    {"^pt", "p 不发音（如 pterodactyl, ptarmigan）"},
    {"^mn", "m 不发音（如 mnemonic, mnemonic）"},
    {R"(^gn(?!\w))", "g 不发音（如 gnome, gnat, gnaw）"},
    {"^pn", "p 不发音（如 pneumonia, pneumatic）"},
    {"^rh", "h 不发音（如 rhythm, rhinoceros）"},
    {"^sc([ei])", "c 不发音（如 scene, science, scissors）"},
    {"^sch", "sch 一般读 /sk/ 或 /ʃ/（如 school, schedule）"},
    {"(?:bt)$", "b 不发音（如 debt, subtle, doubt）"},
    {"(?:mb)$", "b 不发音（如 comb, tomb, climb, thumb）"},
    {"(?:mn)$", "n 不发音（如 autumn, column, hymn）"},
    {"(?:sten|stle)$", "t 不发音（如 listen, castle, whistle, fasten）"},
    {"(?:alk|alm|alf)$", "l 不发音（如 talk, walk, calm, half, calf）"},
    {"(?:ould)$", "l 不发音（如 could, should, would）"},
    {"(?:alf|alm|olk)$", "l 不发音（如 half, calm, folk, yolk）"},
    {"(?:dg)e?$", "d 不发音（如 judge, badge, edge, bridge）"},
    {"^h(?:our|onest|eir|erb|ourly|eavy)", "h 不发音（如 hour, honest, heir, herb）"},
    {"gh$", "gh 不发音或读 /f/（如 enough, laugh → /f/；though, night → 不发音）"},
    {"^wh(?!o)", "wh 中 h 不发音，读 /w/（如 what, when, where, white）"},
    {"^wh(o)", "wh 后接 o 时读 /h/（如 who, whole, whose）"},
    {"e$", "结尾 e 一般不发音（如 make, time, note, cute）"},
    {"(?:gue)$", "-gue 中 ue 不发音（如 dialogue, colleague, league）"},
    {"(?:que)$", "-que 读 /k/（如 unique, technique, antique）"},
    {"^(?:isthm)", "词中 th 不发音（如 isthmus）"},
    {"(?:tion|sion)$", "结尾 -tion/-sion 一般读 /ʃən/（如 education, nation, vision）"},
    {"(?:cial|tial)$", "结尾 -cial/-tial 一般读 /ʃəl/（如 special, social, essential）"},
    {"(?:cious|tious)$", "结尾 -cious/-tious 读 /ʃəs/（如 delicious, ambitious, precious）"},
    {"(?:ge|dge)$", "结尾 -ge/-dge 中的 g 读 /dʒ/（如 page, edge, bridge, huge）"},
    {"^ch(?!(?:r|l))", "ch 一般读 /tʃ/（如 chair, church）；来自法语的词读 /ʃ/（如 chef, champagne）"},
    {"^chr", "chr 读 /kr/（如 Christmas, chronic, chrome）"},
    {"^thr?", "th 读 /θ/（清音，如 think, three）或 /ð/（浊音，如 the, that, this）"},
    {"(?:ng)$", "结尾 -ng 读 /ŋ/（如 sing, long, morning）"},
    {"(?:nk)$", "结尾 -nk 读 /ŋk/（如 think, thank, pink）"},
    {"^ph", "ph 读 /f/（如 phone, photo, philosophy）"},
    {"(?:ture)$", "结尾 -ture 读 /tʃər/（如 picture, nature, future, culture）"},
    {"(?:sure)$", "结尾 -sure 读 /ʒər/（如 pleasure, measure）或 /ʃər/（如 sure）"},
    {"(?:ious)$", "结尾 -ious 读 /iəs/（如 serious, curious, various）"},
    {"(?:eous)$", "结尾 -eous 读 /iəs/（如 courageous, simultaneous）"},
    {"(?:age)$", "结尾 -age 读 /ɪdʒ/（如 language, village, manage）"},
    {"^psych", "psych- 读 /saɪk/（如 psychology, psychic, psycho）"},
    {"^x", "x 开头读 /z/（如 xylophone, xenophobia）"},
    {"^a[^aeiou](?:t|ck|p|d|g|m|n)$", "短元音 /æ/：闭音节中 a 发短音（如 cat, map, bag）"},
    {"^e[^aeiou](?:t|ck|p|d|g|m|n)$", "短元音 /e/：闭音节中 e 发短音（如 pet, bed, pen）"},
    {"^i[^aeiou](?:t|ck|p|d|g|m|n)$", "短元音 /ɪ/：闭音节中 i 发短音（如 sit, big, pin）"},
    {"^o[^aeiou](?:t|ck|p|d|g|m|n)$", "短元音 /ɒ/：闭音节中 o 发短音（如 hot, dog, box）"},
    {"^u[^aeiou](?:t|ck|p|d|g|m|n)$", "短元音 /ʌ/：闭音节中 u 发短音（如 cut, bus, cup）"},
    {"ea", "ea 组合可以读 /iː/（如 eat, sea, tea）或 /e/（如 bread, head, health）"},
    {"ee", "ee 组合读 /iː/（如 see, tree, green, sleep）"},
    {"oo", "oo 组合读 /uː/（如 soon, food, school）或 /ʊ/（如 book, good, foot）"},
    {"ai", "ai 组合一般读 /eɪ/（如 rain, train, wait, mail）"},
    {"ay", "ay 组合一般读 /eɪ/（如 day, play, say, may）"},
    {"oa", "oa 组合一般读 /oʊ/（如 boat, coat, road, soap）"},
    {"ou", "ou 组合可读 /aʊ/（如 house, mouse, about）或 /oʊ/（如 though, soul）"},
    {"ow", "ow 组合可读 /aʊ/（如 cow, now, how）或 /oʊ/（如 snow, grow, know）"},
    {"ie", "ie 组合可读 /iː/（如 piece, field, believe）或 /aɪ/（如 die, lie, tie）"},
    {"ei", "ei 组合可读 /eɪ/（如 vein, neighbor）或 /iː/（如 receive, ceiling）"},
    {"igh", "igh 组合读 /aɪ/（如 light, night, high, right）"},
    {"ar", "ar 组合一般读 /ɑːr/（如 car, far, star, park）"},
    {"er", "er 组合读 /ɜːr/（如 her, term, serve, perfect）"},
    {"ir", "ir 组合读 /ɜːr/（如 bird, girl, first, shirt）"},
    {"or", "or 组合一般读 /ɔːr/（如 for, nor, short, sport）"},
    {"ur", "ur 组合读 /ɜːr/（如 turn, burn, hurt, church）"},
    {"ear", "ear 组合可读 /ɪər/（如 hear, near, clear）或 /ɜːr/（如 learn, earth）或 /ɛər/（如 wear, bear）"},
    {"(?:ic)$", "重音在倒数第二音节（如 majestic /mə'dʒestɪk/, terrific /tə'rɪfɪk/）"},
    {"(?:tion|sion)$", "重音在倒数第二音节（如 education /ˌedʒu'keɪʃən/）"},
    {"(?:phy|gy|try|ture)$", "重音在倒数第三音节（如 photography /fə'tɒɡrəfi/）"},
    {"(?:eer|ese|ette)$", "重音在末尾（如 engineer /ˌendʒɪ'nɪər/）"},
    {"(?:ity)$", "重音在倒数第三音节（如 university /ˌjuːnɪ'vɜːrsɪti/）"},
};

// Sounds that Chinese speakers often replace, in this order.
constexpr Rule kSpeakerNotes[] = {
    {R"(\bth)", "中文母语者常把 /θ/ 读成 /s/ 或 /t/（如 think → sink/tink），舌尖应放在上下齿之间"},
    {"^v", "中文母语者常把 /v/ 读成 /w/ 或 /f/（如 very → wery），上齿应轻触下唇"},
    {"(?:thr)", "中文母语者常把 /θr/ 读成 /sr/ 或 /tr/（如 three → sree/tree）"},
    {"^sp", "s 后清辅音读对应浊辅音（如 sport 读 /sbɔːrt/, 不是 /spɔːrt/）"},
    {"^st", "s 后清辅音读对应浊辅音（如 study 读 /sdʌdi/, 不是 /stʌdi/）"},
    {"^sk", "s 后清辅音读对应浊辅音（如 school 读 /sguːl/, 不是 /skuːl/）"},
    {"^str", "s 后清辅音读对应浊辅音（如 street 读 /sdriːt/, 不是 /striːt/）"},
    {"(?:w)$", "英语词尾 /w/ 中国人常读成 /u/ 或漏读，应微微圆唇"},
    {"(?:l)$", "英语词尾的 /l/（dark L）中文母语者常读成 /o/ 或 /u/（如 milk → miuk）"},
};

using CompiledRules = std::vector<std::pair<Regex, const char*>>;

// Compiles each rule's pattern into a Regex paired with its text, keeping table order, which the
// first-match lookups below depend on.
template <size_t N>
CompiledRules compile(const Rule (&rules)[N]) {
    CompiledRules out;
    out.reserve(N);
    for (const Rule& r : rules) out.emplace_back(Regex(r.pattern), r.text);
    return out;
}

// The function-local static compiles the table on the first call and then returns the same list on
// every later call.
const CompiledRules& hints() {
    static const CompiledRules compiled = compile(kHints);
    return compiled;
}

const CompiledRules& speaker_notes() {
    static const CompiledRules compiled = compile(kSpeakerNotes);
    return compiled;
}

// Returns the text of the earliest table entry that matches, or nullopt when none does; later
// matching entries are ignored.
std::optional<std::string> first_hint(std::string_view word) {
    for (const auto& [regex, text] : hints())
        if (regex.test(word)) return std::string(text);
    return std::nullopt;
}

// The characters of a UTF-8 text, one string each.
std::vector<std::string> characters(std::string_view s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        out.emplace_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Only the five lowercase letters count; y and uppercase letters are consonants here, so callers
// lowercase first.
bool is_vowel(std::string_view c) { return c == "a" || c == "e" || c == "i" || c == "o" || c == "u"; }

// Puts the separator only between parts, so an empty list gives "" and a single part comes back as
// it is.
std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

}  // namespace

// A piece closes when a run of vowels ends and the piece already holds two or more letters. A lone
// leading vowel therefore never forms its own piece. Example "water": "wa" closes at a, one
// consonant follows, so t joins and the piece is "wat"; "e" is too short to close, so "er" is the
// trailing piece. The result is wat · er.
std::vector<std::string> split_syllables(std::string_view word) {
    const std::string lower = ascii_lower(word);
    const auto letters = characters(lower);
    std::vector<std::string> pieces;
    std::string current;
    size_t current_letters = 0;
    for (size_t i = 0; i < letters.size(); ++i) {
        current += letters[i];
        ++current_letters;
        const bool vowel_ends = is_vowel(letters[i]) && (i + 1 == letters.size() || !is_vowel(letters[i + 1]));
        if (!vowel_ends || current_letters <= 1) continue;
        // The consonants that follow join this piece when there are at most two of them.
        size_t j = i + 1;
        while (j < letters.size() && !is_vowel(letters[j])) ++j;
        // With three or more consonants before the next vowel, none are attached and they all
        // start the next piece.
        if (j - (i + 1) <= 2) {
            for (size_t k = i + 1; k < j; ++k) current += letters[k];
            i = j - 1;
        }
        pieces.push_back(std::move(current));
        current.clear();
        current_letters = 0;
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    // Keeps the result from ever being empty: a word with no closed piece, even an empty one,
    // comes back as a single piece.
    if (pieces.empty()) pieces.push_back(lower);
    return pieces;
}

// Unlike first_hint, this collects every matching hint, tested on the untrimmed, case-sensitive
// word. The two syllable lines are always appended last, using the trimmed word.
std::vector<std::string> getPronunciationHints(std::string_view word) {
    std::vector<std::string> out;
    for (const auto& [regex, text] : hints())
        if (regex.test(word)) out.emplace_back(text);
    const auto syllables = split_syllables(trim(word));
    out.push_back("音节数：" + std::to_string(syllables.size()));
    out.push_back("音节拆分：" + join(syllables, " · "));
    return out;
}

// Both texts are trimmed and lowercased before comparing, but hint lookup uses the raw word.
PronunciationResult analyzePronunciation(std::string_view word, std::string_view user_text) {
    const std::string W = trim_lower(word);
    const std::string U = trim_lower(user_text);
    PronunciationResult r;
    r.syllables = split_syllables(W);
    const auto w = characters(W);
    const auto u = characters(U);

    // An exact match marks every letter correct and skips scoring entirely.
    if (U == W) {
        r.correct = true;
        r.feedback = "发音基本正确！";
        for (const auto& c : w) r.details.push_back({c, true});
        if (auto hint = first_hint(word)) r.suggestion = "提示：" + *hint;
        return r;
    }

    // Positions are compared by index over the longer length, with no alignment. A position the
    // user did not type shows as "_", and the vowel/consonant split is judged on the user's
    // character. Example: "very" vs "wery" gives 3 of 4 matches, a score of 75 and the error type
    // 辅音错误.
    const size_t n = std::max(w.size(), u.size());
    size_t matches = 0;
    bool wrong_vowel = false, wrong_other = false;
    std::vector<std::string> wrong_letters;
    for (size_t k = 0; k < n; ++k) {
        LetterMark mark{k < u.size() ? u[k] : "_", k < u.size() && k < w.size() && u[k] == w[k]};
        if (mark.correct) {
            ++matches;
        } else {
            (is_vowel(mark.letter) ? wrong_vowel : wrong_other) = true;
            wrong_letters.push_back("\"" + mark.letter + "\"");
        }
        r.details.push_back(std::move(mark));
    }
    // Rounded half up.
    const long h =
        n == 0 ? 0 : static_cast<long>(std::floor(static_cast<double>(matches) * 100.0 / static_cast<double>(n) + 0.5));
    // The error type stays unset when nothing was wrong.
    if (wrong_vowel && wrong_other)
        r.errorType = "元音和辅音混合错误";
    else if (wrong_vowel)
        r.errorType = "元音错误";
    else if (wrong_other)
        r.errorType = "辅音错误";

    // Three bands: 80 and up, 50–79, and below 50. Below 50 the suggestion shows the target
    // spelling, unmodified, instead of the mistaken letters.
    if (h >= 50) {
        r.feedback = (h >= 80 ? "发音基本正确，相似度 " : "部分字母发音需要调整，相似度 ") + std::to_string(h) + "%。";
        if (!wrong_letters.empty()) r.suggestion = "注意以下字母的发音：" + join(wrong_letters, ", ");
    } else {
        r.feedback = "发音差距较大，建议先听标准发音。";
        r.suggestion = "正确拼写：" + std::string(word);
    }
    // Falls back to the first spelling hint only when nothing above set a suggestion.
    if (!r.suggestion) r.suggestion = first_hint(word);
    // The first speaker note whose pattern matches the target but not the attempt replaces any
    // earlier suggestion. For "wery" the ^v note replaces the list of wrong letters.
    if (h < 100) {
        for (const auto& [regex, text] : speaker_notes())
            if (regex.test(W) && !regex.test(U)) {
                r.suggestion = text;
                break;
            }
    }
    // The syllable split is offered only as a last resort, and only for words of two or more
    // pieces.
    if (!r.suggestion && h < 100 && r.syllables.size() > 1)
        r.suggestion = "拆分成音节来读：" + join(r.syllables, " · ");
    // The 80% threshold means an inexact attempt can still count as correct, e.g. "wator" for
    // "water" scores 4 of 5, which is 80.
    r.correct = h >= 80;
    return r;
}

// ordered_json keeps keys in insertion order. suggestion and errorType appear only when set;
// details and syllables are always present, even if empty.
nlohmann::ordered_json to_json(const PronunciationResult& r) {
    nlohmann::ordered_json out;
    out["correct"] = r.correct;
    out["feedback"] = r.feedback;
    if (r.suggestion) out["suggestion"] = *r.suggestion;
    auto details = nlohmann::ordered_json::array();
    for (const auto& d : r.details) details.push_back({{"letter", d.letter}, {"correct", d.correct}});
    out["details"] = std::move(details);
    out["syllables"] = r.syllables;
    if (r.errorType) out["errorType"] = *r.errorType;
    return out;
}

}  // namespace core
