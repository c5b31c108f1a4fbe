/*
 * Builds all word-enrichment data locally: memory hints from the compiled-in tables, example pairs
 * pulled out of a note's text by pattern, template sentences chosen by the word's shape, and the
 * cached per-word enhancement record. enhanceWord layers its sources in a fixed order: the
 * table-and-template record from local_part, replaced by note_part when the word has a note (with
 * its empty fields refilled from the local record), then the ecdict row fills the definition and
 * etymology, then examples.db replaces the examples. The record goes into a JSON object in the
 * key-value store under kEnhancementsKey, keyed by the decimal word id, and the same id is dropped
 * from the failures object under kEnhancementFailuresKey. read_map treats a missing or malformed
 * value as an empty object, so the clear functions reset a map simply by writing an empty one.
 */
#include "core/library/enrichment.h"

#include "core/library/word_hint_tables.h"

#include "core/base/error.h"
#include "core/base/regex.h"
#include "core/base/row.h"
#include "core/base/text.h"
#include "core/store/tables/words.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace core {

extern const char* const kMemoryHintsTsv;

namespace {

// Parsed once, on the first call, into a function-local static. On each line the key is the text
// before the first tab, trimmed and ASCII lower-cased, and the hint is the trimmed text after it.
// Lines with no tab, or starting with "#", are skipped; a trailing '\r' is dropped so CRLF text
// parses the same. emplace keeps the first hint of a duplicated key.
const std::map<std::string, std::string>& memory_hints() {
    static const std::map<std::string, std::string> hints = [] {
        std::map<std::string, std::string> out;
        std::string_view text(kMemoryHintsTsv);
        while (!text.empty()) {
            // find gives npos on the last line, and min clamps it to the end; the min in
            // remove_prefix keeps the cut from running past the text when there is no final
            // newline.
            const size_t end = std::min(text.find('\n'), text.size());
            std::string_view line = text.substr(0, end);
            text.remove_prefix(std::min(end + 1, text.size()));
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const size_t tab = line.find('\t');
            // The "#" test is made on the untrimmed line, so only a "#" in the very first column
            // marks a skipped line.
            if (tab == std::string_view::npos || line.starts_with("#")) continue;
            out.emplace(ascii_lower(trim(line.substr(0, tab))), std::string(trim(line.substr(tab + 1))));
        }
        return out;
    }();
    return hints;
}

bool ends_with(const std::string& s, std::string_view suffix) { return std::string_view(s).ends_with(suffix); }

// Each item must be a JSON string; get<std::string> throws on any other type.
std::string joined(const json& list, const char* sep) {
    std::string out;
    for (const auto& item : list) {
        if (!out.empty()) out += sep;
        out += item.get<std::string>();
    }
    return out;
}

std::string joined(const std::vector<std::string>& list, const char* sep) {
    std::string out;
    // The separator goes before every element but the first, so an empty list gives "".
    for (size_t i = 0; i < list.size(); ++i) out += (i ? sep : "") + list[i];
    return out;
}

// Characters (code points) of UTF-8 text.
size_t char_count(std::string_view text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "café" (5 bytes)
    // gives 4.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string first_chars(std::string_view text, size_t n) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Stops at the lead byte of code point number n (counting from 0), which keeps exactly n
        // code points: for n = 2 over "日本語" it cuts at byte 6. Text of n code points or fewer
        // comes back whole.
        if ((text[i] & 0xC0) != 0x80 && seen++ == n) return std::string(text.substr(0, i));
    }
    return std::string(text);
}

// Empty for a null or non-object note, and for a note whose content is missing or not a string.
std::string note_text(const json& note) {
    return note.is_object() && note.contains("content") && note["content"].is_string()
               ? note["content"].get<std::string>()
               : std::string();
}

std::string first_line(std::string_view text) {
    return std::string(trim(text.substr(0, std::min(text.find('\n'), text.size()))));
}

// Text from `from` up to the next line break followed by "#", or the end.
std::string_view until_next_heading(std::string_view text, size_t from) {
    // A '#' only counts as a heading after a line break, so a '#' at `from` itself does not end
    // the text, and the returned view leaves out that line break.
    const size_t end = text.find("\n#", from);
    return text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

// The text of a section written "TITLE：" or "TITLE:", up to the next "##" heading; nullopt
// when the note has no such title with a colon.
std::optional<std::string> colon_section(const std::string& note, const std::string& title) {
    // Unlike until_next_heading, a section here ends only at "\n##". The title is placed into the
    // pattern as regex source, and the \s* after the colon also consumes line breaks, so the
    // section starts at its first content character.
    static const Regex heading("\\n##");
    const Regex re(title + "[ \\t]*[:：]\\s*");
    auto found = re.find(note);
    if (!found) return std::nullopt;
    std::string_view rest = std::string_view(note).substr(found->end);
    if (auto h = heading.find(rest)) rest = rest.substr(0, h->start);
    return std::string(rest);
}

// First line of a section, trimmed, without a leading colon.
std::string section_first_line(const std::string& section) {
    std::string line = first_line(section);
    if (line.starts_with(":")) line = std::string(trim(line.substr(1)));
    // The full-width colon is a multi-byte UTF-8 sequence, so its byte size is what gets cut, not
    // one character.
    if (line.starts_with("：")) line = std::string(trim(line.substr(std::string_view("：").size())));
    return line;
}

json pair(const std::string& en, const std::string& cn) {
    json p = json::object();
    p["en"] = en;
    p["cn"] = cn;
    return p;
}

bool has_latin(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Example pairs written in a note: "English. （中文）", "\"English\" - \"中文\"", or an English
// line followed by a Chinese one.
std::vector<json> note_pairs(const std::string& note) {
    std::vector<json> pairs;
    std::set<std::string> seen;
    // Rejects English of 5 or fewer code points, English with no Latin letter, an empty Chinese
    // side, and any English already accepted; pairs keep the order they were found in.
    auto accept = [&](const std::string& en, const std::string& cn) {
        if (char_count(en) <= 5 || !has_latin(en) || cn.empty() || seen.count(en)) return;
        seen.insert(en);
        pairs.push_back(pair(en, cn));
    };
    static const Regex parenthesised(
        "(?:[0-9*][ \\t]*\\.?[ \\t]*)?([^\\n]+?(?:\\.|。|!))[ \\t]*[（(]([^）)\\n]*)[）)]");
    static const Regex marker("^[0-9*][ \\t]*\\.?[ \\t]*");
    for (const auto& f : parenthesised.find_all(note)) {
        std::string en = f.group(1);
        // "。" takes three bytes, so its whole size is cut; otherwise the one-byte '.' or '!' is
        // popped.
        if (en.ends_with("。"))
            en.resize(en.size() - std::string_view("。").size());
        else
            en.pop_back();
        // Strips one leading marker still left on the English: for "** Hello there. (你好)" the
        // pattern's marker takes only the first '*', leaving "* Hello there", and this cut gives
        // "Hello there".
        if (auto m = marker.find(en)) en = en.substr(m->end);
        accept(std::string(trim(en)), std::string(trim(f.group(2))));
    }
    // Quoted pairs are tried only when fewer than three parenthesised pairs were found, and they
    // are added after those; the seen set in accept keeps an English text from being added twice.
    if (pairs.size() < 3) {
        static const Regex quoted("\"([^\"\\n]+)\"[ \\t]*-[ \\t]*\"([^\"\\n]+)\"");
        for (const auto& f : quoted.find_all(note))
            accept(std::string(trim(f.group(1))), std::string(trim(f.group(2))));
    }
    // The line-pair fallback runs only when neither pattern gave a pair. A line counts as English
    // when, after its leading digits, dots, asterisks, dashes and spaces are cut, it has three
    // Latin letters in a row and more than 10 code points; the next line must hold a CJK ideograph
    // in U+4E00–U+9FFF.
    if (pairs.empty()) {
        static const Regex english_lead("^[0-9.*\\s-]+");
        static const Regex cjk_lead("^[\\s*-]+");
        static const Regex latin3("[A-Za-z]{3}");
        static const Regex cjk("[\\x{4E00}-\\x{9FFF}]");
        std::vector<std::string> lines;
        std::string_view rest(note);
        while (!rest.empty()) {
            const size_t end = std::min(rest.find('\n'), rest.size());
            lines.emplace_back(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        // Written as i + 1 < size rather than i < size - 1, so an empty list does not wrap around
        // the unsigned size.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            std::string en = lines[i];
            if (auto m = english_lead.find(en)) en = en.substr(m->end);
            std::string cn = lines[i + 1];
            if (auto m = cjk_lead.find(cn)) cn = cn.substr(m->end);
            if (latin3.test(en) && char_count(en) > 10 && cjk.test(cn))
                accept(std::string(trim(en)), std::string(trim(cn)));
        }
    }
    // At most three pairs are kept, in the order they were found.
    if (pairs.size() > 3) pairs.resize(3);
    return pairs;
}

// A missing key, text that fails to parse (parse with exceptions off yields a discarded value), or
// any non-object value all read as an empty object, so the next write_map replaces such a value.
json read_map(KvStore& kv, const char* key) {
    auto text = kv.read(key);
    if (!text) return json::object();
    json value = json::parse(*text, nullptr, false);
    return value.is_object() ? value : json::object();
}

void write_map(KvStore& kv, const char* key, const json& map) { kv.write(key, map.dump()); }

std::set<std::string> id_keys(const std::vector<std::int64_t>& ids) {
    std::set<std::string> keys;
    for (auto id : ids) keys.insert(std::to_string(id));
    return keys;
}

// With a filter, returns only the filter's ids that are keys of the map, in the filter's order;
// without one, returns every key that stoll can read as a number.
json ids_of(const json& map, const std::optional<std::vector<std::int64_t>>& only) {
    json ids = json::array();
    if (only) {
        for (auto id : *only)
            if (map.contains(std::to_string(id))) ids.push_back(id);
        return ids;
    }
    for (const auto& [key, value] : map.items()) {
        try {
            ids.push_back(std::stoll(key));
        } catch (const std::exception&) {
            // A key that is not a number names no word.
        }
    }
    return ids;
}

// The two template example pairs of a word without written ones, by the word's shape.
std::vector<json> template_pairs(const std::string& a, const std::string& o) {
    auto ends = [&](std::initializer_list<const char*> suffixes) {
        return std::any_of(suffixes.begin(), suffixes.end(), [&](const char* s) { return ends_with(a, s); });
    };
    if (char_count(a) <= 4)
        return {pair("The word \"" + a + "\" is a basic English " + (o.empty() ? "term" : "word") + ".",
                     "\"" + a + "\" 是一个基础的英语" + (o.empty() ? "词汇" : o) + "。"),
                pair("Can you spell the word \"" + a + "\" correctly?", "你能正确拼写\"" + a + "\"吗？")};
    if (ends({"ion", "ment", "ness"}))
        return {pair("The " + a + " of the project impressed everyone.", "这个项目的" + o + "给每个人留下了深刻印象。"),
                pair("Understanding " + a + " is important for success in this field.",
                     "理解" + o + "在这个领域取得成功很重要。")};
    if (ends({"ly"}))
        return {pair("She spoke " + a + " and clearly during the presentation.", "她在演讲中" + o + "而清晰地发言。"),
                pair("He always approaches challenges " + a + " and with confidence.",
                     "他总是" + o + "且自信地应对挑战。")};
    if (ends({"ing", "ed"}))
        return {pair("She was " + a + " by the beautiful scenery.", "她被美丽的景色" + o + "了。"),
                pair("The " + a + " results showed significant improvement.", o + "的结果显示出显著改善。")};
    return {pair("Learning to " + a + " takes time and practice.", "学会" + o + "需要时间和练习。"),
            pair("It is important to " + a + " in the right way.", "以正确的方式" + o + "是很重要的。")};
}

// The shape of every enhancement record. A non-array confusables value is stored as an empty
// array, and updated_at stays blank until enhanceWord stamps it.
json record(const std::string& word, const std::string& chinese, const std::string& definition,
            const std::vector<json>& examples, const std::string& mnemonic,
            const std::vector<std::string>& collocations, const json& confusables, const std::string& etymology,
            const std::string& source) {
    json r = json::object();
    r["word"] = word;
    r["chinese"] = chinese;
    r["definition"] = definition;
    r["examples"] = json::array();
    for (const auto& p : examples) r["examples"].push_back(p);
    r["mnemonic"] = mnemonic;
    r["collocations"] = json::array();
    for (const auto& c : collocations) r["collocations"].push_back(c);
    r["confusables"] = confusables.is_array() ? confusables : json::array();
    r["etymology"] = etymology;
    r["updated_at"] = "";
    r["source"] = source;
    return r;
}

// The note part of an enhancement: the sections the note writes as "TITLE：".
json note_part(const std::string& note, const std::string& chinese) {
    std::string definition = chinese;
    if (auto s = colon_section(note, "分析词义")) {
        if (auto line = section_first_line(*s); !line.empty()) definition = line;
    }
    std::vector<json> examples;
    if (auto s = colon_section(note, "列举例句")) {
        static const Regex numbered("^\\s*[0-9]+\\.\\s*(.*)$");
        static const Regex dash("[-—–](?=\\s)");
        std::set<std::string> seen;
        std::string_view rest(*s);
        // Stops after three examples; lines without a "N." number are skipped, and English of 5 or
        // fewer code points is dropped.
        while (!rest.empty() && examples.size() < 3) {
            const size_t end = std::min(rest.find('\n'), rest.size());
            const std::string line(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
            auto m = numbered.find(line);
            if (!m) continue;
            const std::string text = m->group(1);
            std::string en = text, cn;
            if (auto d = dash.find(text)) {
                en = text.substr(0, d->start);
                cn = std::string(trim(text.substr(d->end)));
            }
            en = std::string(trim(en));
            if (char_count(en) > 5 && !seen.count(en)) {
                seen.insert(en);
                examples.push_back(pair(en, cn));
            }
        }
    }
    std::string mnemonic, etymology;
    if (auto s = colon_section(note, "记忆技巧")) mnemonic = section_first_line(*s);
    if (auto s = colon_section(note, "词根分析")) etymology = section_first_line(*s);
    std::vector<std::string> collocations;
    if (auto s = colon_section(note, "常见搭配")) {
        std::string_view rest(*s);
        while (!rest.empty()) {
            const size_t end = std::min(rest.find('\n'), rest.size());
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            if (const size_t h = line.find('-'); h != std::string_view::npos) {
                std::string c(trim(line.substr(h + 1)));
                if (!c.empty()) collocations.push_back(c);
            }
        }
    }
    return record("", chinese, definition, examples, mnemonic, collocations, json::array(), etymology, "gpt-words-db");
}

// The hints that are present are joined with "；"; only when there are none and the Chinese is
// non-empty does the single association line stand in. The Chinese serves as both the chinese and
// the definition field.
json local_part(const std::string& a, const std::string& o) {
    const json hints = generateMnemonic(a);
    std::vector<std::string> lines;
    if (hints.contains("homophone")) lines.push_back("谐音：" + hints["homophone"].get<std::string>());
    if (hints.contains("rootAnalysis")) lines.push_back("词根：" + hints["rootAnalysis"].get<std::string>());
    if (hints.contains("stripHint")) lines.push_back("拆解：" + hints["stripHint"].get<std::string>());
    std::string mnemonic = joined(lines, "；");
    if (lines.empty() && !o.empty()) mnemonic = "联想：" + a + " → " + o;
    return record("", o, o, template_pairs(a, o), mnemonic, {},
                  hints.contains("confusing") ? hints["confusing"] : json::array(),
                  hints.contains("rootAnalysis") ? hints["rootAnalysis"].get<std::string>() : "", "local-mnemonic");
}

// Part of a dictionary line before the first occurrence of `mark`.
std::string cut_before(const std::string& text, std::string_view mark) { return text.substr(0, text.find(mark)); }

}  // namespace

// Only ASCII letters are lower-cased. The root chosen is the longest table root found anywhere in
// the word; on equal lengths the earlier table entry stays, since the test is strictly longer.
// rootAnalysis is set whenever a root matches, even when the derivatives list comes out empty.
json generateMnemonic(const std::string& word) {
    const std::string w = ascii_lower(word);
    json out = json::object();
    if (auto it = memory_hints().find(w); it != memory_hints().end()) out["homophone"] = it->second;

    const RootHint* best = nullptr;
    for (const auto& r : root_hints())
        if (w.find(r.root) != std::string::npos && (!best || std::strlen(r.root) > std::strlen(best->root))) best = &r;
    json derivatives = json::array();
    if (best) {
        // Derivatives are the root's examples other than the word itself, at most 5.
        for (const char* e : best->examples)
            if (e != w && derivatives.size() < 5) derivatives.push_back(e);
        out["rootAnalysis"] =
            std::string("含词根 \"") + best->root + "\"（" + best->meaning + "），同源词：" + joined(derivatives, "、");
        out["derivatives"] = derivatives;
    }
    for (const auto& rule : suffix_hints()) {
        // The first suffix rule in table order applies, and only when at least three bytes precede
        // the suffix: a 4-byte suffix needs a word of 7 bytes or more.
        if (ends_with(w, rule.suffix) && w.size() > std::strlen(rule.suffix) + 2) {
            out["stripHint"] = std::string(rule.label) + " — " + rule.hint;
            break;
        }
    }
    json confusing = json::array();
    for (const auto& [pair_word, other] : confusable_pairs()) {
        // An exact match as the first word of a pair stops the scan with only its partner,
        // discarding partners gathered so far; matches as the second word collect the first word
        // of each such pair.
        if (w == pair_word) {
            confusing = json::array({other});
            break;
        }
        if (w == other) confusing.push_back(pair_word);
    }
    if (!confusing.empty()) out["confusing"] = confusing;
    return out;
}

// Only the first line containing 词根分 or 词根拆 is used. The text runs from the line after it to the
// next "\n#", trimmed and cut to 200 code points; when that line is the last one, the result is
// empty.
std::string note_root_text(const std::string& note) {
    size_t pos = 0;
    while (pos < note.size()) {
        const size_t end = std::min(note.find('\n', pos), note.size());
        const std::string_view line = std::string_view(note).substr(pos, end - pos);
        if (line.find("词根分") != std::string_view::npos || line.find("词根拆") != std::string_view::npos) {
            if (end >= note.size()) return "";
            return first_chars(trim(until_next_heading(note, end + 1)), 200);
        }
        pos = end + 1;
    }
    return "";
}

// Each line starts with a space, and lines are joined by blank lines. The note's root text is used
// only when the tables gave no root analysis and the text has more than 5 code points. The
// association line keeps the trimmed Chinese up to its first separator: "跑；奔跑" gives "跑". With
// empty Chinese there is no association line.
json getWordMnemonic(const std::string& word, const std::string& chinese, const json& note) {
    const json hints = generateMnemonic(word);
    std::vector<std::string> lines;
    if (hints.contains("homophone")) lines.push_back(" 谐音助记：" + hints["homophone"].get<std::string>());
    if (hints.contains("rootAnalysis")) lines.push_back(" 词根拆解：" + hints["rootAnalysis"].get<std::string>());
    if (hints.contains("derivatives") && !hints["derivatives"].empty())
        lines.push_back(" 派生词：" + joined(hints["derivatives"], "、"));
    if (hints.contains("stripHint")) lines.push_back(" " + hints["stripHint"].get<std::string>());
    if (hints.contains("confusing")) lines.push_back(" 易混词：" + joined(hints["confusing"], "、"));
    if (!hints.contains("rootAnalysis")) {
        const std::string root = note_root_text(note_text(note));
        if (char_count(root) > 5) lines.push_back(" 词根（GPT）：" + root);
    }
    const std::string_view meaning = trim(chinese);
    if (!meaning.empty()) {
        size_t cut = meaning.size();
        // find returns npos, the largest size_t, for an absent mark, so min leaves cut unchanged.
        for (std::string_view mark : {"；", ";", "，", ",", " ", "\t", "\n", "\r", "\v", "\f"})
            cut = std::min(cut, meaning.find(mark));
        lines.push_back(" 联想：" + word + " → " + std::string(meaning.substr(0, cut)));
    }
    json out = json::object();
    out["word"] = word;
    out["mnemonic"] = joined(lines, "\n\n");
    return out;
}

// Lines come from the root analysis, the suffix hint and the derivatives, each prefixed with a
// space; the result carries no word key.
json getWordEtymology(const std::string& word, const json& note) {
    const json hints = generateMnemonic(word);
    std::vector<std::string> lines;
    if (hints.contains("rootAnalysis")) lines.push_back(" " + hints["rootAnalysis"].get<std::string>());
    if (hints.contains("stripHint")) lines.push_back(" " + hints["stripHint"].get<std::string>());
    if (hints.contains("derivatives") && !hints["derivatives"].empty())
        lines.push_back(" 派生词：" + joined(hints["derivatives"], "、"));
    // The note's root text once, when the tables gave fewer than three lines.
    if (lines.size() < 3) {
        const std::string root = note_root_text(note_text(note));
        if (char_count(root) > 5) lines.push_back(" " + root);
    }
    json out = json::object();
    out["etymology"] = joined(lines, "\n\n");
    return out;
}

// Every returned library row with a non-empty English example adds a pair, with no cap; the
// Chinese side can be empty.
json getWordSentences(Store& store, const std::string& word) {
    json sentences = json::array();
    for (const auto& w : words_spelt(store, word)) {
        if (!w.example_en.empty()) sentences.push_back(pair(w.example_en, w.example_cn));
    }
    json out = json::object();
    out["word"] = word;
    out["total"] = sentences.size();
    out["sentences"] = std::move(sentences);
    out["source"] = "词库内置";
    return out;
}

// Sources are tried in order and the first that gives anything is used: pairs from the note (at
// most three), then up to three library examples with a missing Chinese side replaced by
// `chinese`, then one pair built from the word and its meaning. The list is never empty.
json getSentences(Store& store, const std::string& word, const std::string& chinese, const json& note) {
    json sentences = json::array();
    for (auto& p : note_pairs(note_text(note))) sentences.push_back(std::move(p));
    if (sentences.empty()) {
        for (const auto& w : words_spelt(store, word)) {
            if (!w.example_en.empty() && sentences.size() < 3)
                sentences.push_back(pair(w.example_en, w.example_cn.empty() ? chinese : w.example_cn));
        }
    }
    if (sentences.empty()) sentences.push_back(pair("\"" + word + "\" means " + chinese, word + " — " + chinese));
    json out = json::object();
    out["sentences"] = std::move(sentences);
    return out;
}

// A missing word throws before the cache is read or written. Without force, a cached record is
// returned as stored, so edits to the library row appear only after a forced rebuild.
json enhanceWord(Store& store, Dictionaries& dicts, std::int64_t word_id, bool force) {
    const auto word_row = read_word(store, word_id);
    if (!word_row) throw Error("word not found");
    const std::string key = std::to_string(word_id);
    KvStore& kv = store.kv();
    if (!force) {
        const json cached = read_map(kv, kEnhancementsKey);
        if (cached.contains(key) && cached[key].is_object()) {
            json out = json::object();
            out["enhancement"] = cached[key];
            out["cached"] = true;
            return out;
        }
    }
    const std::string a = word_row->english;
    const std::string o = word_row->chinese;

    json local = local_part(a, o);
    json r = local;
    const json note = dicts.lookupGptWord(a);
    // A note replaces the whole local record; only mnemonic, etymology, confusables and examples
    // are refilled from it when empty, while definition and collocations keep what the note gave.
    if (note.is_object()) {
        r = note_part(note_text(note), o);
        // json::empty() is false for every string, so texts are tested as texts.
        for (const char* field : {"mnemonic", "etymology", "confusables", "examples"}) {
            const json& v = r[field];
            if (v.is_string() ? v.get<std::string>().empty() : v.empty()) r[field] = local[field];
        }
    }
    // note_part leaves the word blank, so the word and the Chinese are always taken from the
    // library row.
    r["word"] = a;
    r["chinese"] = o;

    const json entry = dicts.ecdictLookup(a);
    if (entry.is_object()) {
        const std::string translation = row_text(entry, "translation");
        const std::string definition = r["definition"].get<std::string>();
        // The dictionary translation replaces the definition only when the note gave none (the
        // definition is empty or still the library Chinese). Its first line is cut at the first
        // ';', then at the first '。': "n. 苹果;苹果树" gives "n. 苹果".
        if (!translation.empty() && (definition.empty() || definition == o)) {
            const std::string line(trim(cut_before(cut_before(first_line(translation), ";"), "。")));
            if (!line.empty()) r["definition"] = line;
        }
        const std::string english = row_text(entry, "definition");
        // The English definition fills the etymology only when it is still empty. "n. " or "r. "
        // is cut first, then one more lowercase part-of-speech mark, so "n. a round fruit" gives
        // "a round fruit"; the line must keep more than 5 code points.
        if (!english.empty() && r["etymology"].get<std::string>().empty()) {
            std::string line = first_line(english);
            if (line.starts_with("n. ") || line.starts_with("r. ")) line = line.substr(3);
            static const Regex pos_mark("^[a-z]+\\. ");
            if (auto m = pos_mark.find(line)) line = line.substr(m->end);
            line = std::string(trim(line));
            if (char_count(line) > 5) r["etymology"] = "英文释义：" + line;
        }
    }
    // Stored example sentences override every earlier source of examples; only the first three are
    // kept.
    const json stored = dicts.lookupExamples(a);
    if (stored.is_array() && !stored.empty()) {
        json first = json::array();
        for (size_t i = 0; i < stored.size() && i < 3; ++i) first.push_back(stored[i]);
        r["examples"] = first;
    }
    r["updated_at"] = store.clock().iso_utc();

    // Re-read both maps right before writing, so no record stored meanwhile is lost.
    json cache = read_map(kv, kEnhancementsKey);
    json failures = read_map(kv, kEnhancementFailuresKey);
    // A successful build also removes any failure recorded for the same id.
    cache[key] = r;
    failures.erase(key);
    write_map(kv, kEnhancementsKey, cache);
    write_map(kv, kEnhancementFailuresKey, failures);
    json out = json::object();
    out["enhancement"] = r;
    out["cached"] = false;
    return out;
}

// Only reads the cache: null when no record is stored, and nothing is built or checked against the
// library.
json getEnhancement(Store& store, std::int64_t word_id) {
    const json cache = read_map(store.kv(), kEnhancementsKey);
    const std::string key = std::to_string(word_id);
    json out = json::object();
    out["enhancement"] = cache.contains(key) ? cache[key] : json(nullptr);
    return out;
}

// The counts cover the whole maps even when word_ids narrows the id lists, and failures lists
// every failure value without the filter.
json enhancementStatus(KvStore& kv, const std::optional<std::vector<std::int64_t>>& word_ids) {
    const json cache = read_map(kv, kEnhancementsKey);
    const json failures = read_map(kv, kEnhancementFailuresKey);
    json out = json::object();
    out["cached_count"] = cache.size();
    out["failed_count"] = failures.size();
    out["cached_ids"] = ids_of(cache, word_ids);
    out["failed_ids"] = ids_of(failures, word_ids);
    out["failures"] = json::array();
    for (const auto& [key, value] : failures.items()) out["failures"].push_back(value);
    return out;
}

// With no id, both maps are reset to empty objects without being read; with an id, only that key
// is erased from each map.
json clearEnhancement(KvStore& kv, std::optional<std::int64_t> word_id) {
    json cache = json::object();
    json failures = json::object();
    if (word_id) {
        cache = read_map(kv, kEnhancementsKey);
        failures = read_map(kv, kEnhancementFailuresKey);
        cache.erase(std::to_string(*word_id));
        failures.erase(std::to_string(*word_id));
    }
    write_map(kv, kEnhancementsKey, cache);
    write_map(kv, kEnhancementFailuresKey, failures);
    return json{{"success", true}};
}

// A missing or empty id list clears every failure; otherwise only the listed ids are erased. The
// enhancement cache is left as it is.
json clearEnhancementFailures(KvStore& kv, const std::optional<std::vector<std::int64_t>>& word_ids) {
    json failures = json::object();
    if (word_ids && !word_ids->empty()) {
        failures = read_map(kv, kEnhancementFailuresKey);
        for (const auto& key : id_keys(*word_ids)) failures.erase(key);
    }
    write_map(kv, kEnhancementFailuresKey, failures);
    return json{{"success", true}};
}

// Reports success with a count of zero and changes nothing.
json enrichWords() { return json{{"success", true}, {"count", 0}}; }

// Always answers not ok and offline, with a fixed message.
json checkLocalStatus() { return json{{"ok", false}, {"message", "纯离线模式，无远程 AI 服务"}, {"offline", true}}; }

}  // namespace core
