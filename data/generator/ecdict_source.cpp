/*
 * Parses ECDICT's CSV text and keeps only the entries worth shipping. for_each_csv_record splits
 * the text into records and hands each one to a callback. read_ecdict maps the header record to
 * column positions, turns every later record into a SourceEntry, and asks is_selected whether to
 * keep it. Tags stay one space-separated string, queried token by token through has_tag by both
 * selection and the headword corrections.
 */
#include "ecdict_source.h"

#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>

namespace datagen {

namespace {

// Any one of these tags selects an entry on its own.
const char* const kExamTags[] = {"zk", "gk", "cet4", "cet6", "ky", "toefl", "ielts", "gre"};

// Decimal integer of a field; empty or malformed text gives nullopt.
std::optional<int> parse_int(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    int v = 0;
    // Spaces are trimmed first, so " 12 " gives 12, while "12a" stops short of the end and gives
    // nullopt.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

bool SourceEntry::has_tag(std::string_view t) const {
    std::string_view rest = tag;
    while (!rest.empty()) {
        size_t sp = rest.find(' ');
        // Compares whole tokens, so "cet" does not match a tag list holding "cet4".
        if (rest.substr(0, sp) == t) return true;
        if (sp == std::string_view::npos) break;
        rest.remove_prefix(sp + 1);
    }
    return false;
}

void for_each_csv_record(std::string_view text, const std::function<void(const std::vector<std::string>&)>& record) {
    std::vector<std::string> fields(1);
    size_t i = 0;
    bool any = false;  // the current record has content
    while (i < text.size()) {
        char c = text[i];
        // A quote opens a quoted field only at the field's start. A quote after other characters
        // is kept as text, and characters after a closing quote are appended to the same field.
        if (c == '"' && fields.back().empty()) {
            // Quoted field: up to the lone closing quote.
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        fields.back() += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                fields.back() += text[i++];
            }
            // Marking content here lets a record made only of "" still reach the callback as one
            // empty field.
            any = true;
            continue;
        }
        if (c == ',') {
            fields.emplace_back();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // CRLF is consumed as one line end, so it adds no extra record; blank lines give no
            // record because `any` stays false.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any) record(fields);
            // One vector is reused for every record, which is why the fields are valid only during
            // the callback.
            fields.assign(1, std::string());
            any = false;
        } else {
            fields.back() += c;
            any = true;
        }
        ++i;
    }
    // Flushes a last record that has no line end after it.
    if (any) record(fields);
}

bool is_selected(const SourceEntry& e) {
    for (const char* t : kExamTags)
        if (e.has_tag(t)) return true;
    // Example: an entry with no exam tag, no Oxford or Collins value, frq 0 and bnc 15000 is still
    // kept through its bnc rank.
    return e.oxford == 1 || (e.collins && *e.collins > 0) || (e.frq >= 1 && e.frq <= 20000) ||
           (e.bnc >= 1 && e.bnc <= 20000);
}

std::vector<SourceEntry> read_ecdict(std::string_view csv_text) {
    std::vector<SourceEntry> out;
    std::map<std::string, size_t> column;
    const char* const needed[] = {"word",   "phonetic", "definition", "translation", "collins",
                                  "oxford", "tag",      "bnc",        "frq",         "exchange"};
    size_t idx[10] = {};
    bool header = true;
    for_each_csv_record(csv_text, [&](const std::vector<std::string>& f) {
        if (header) {
            // Header names map to positions; a name repeated in the header keeps its last
            // position.
            for (size_t i = 0; i < f.size(); ++i) column[f[i]] = i;
            for (size_t k = 0; k < 10; ++k) {
                auto it = column.find(needed[k]);
                if (it == column.end()) throw std::runtime_error(std::string("ecdict.csv has no column ") + needed[k]);
                idx[k] = it->second;
            }
            header = false;
            return;
        }
        auto field = [&](size_t k) -> const std::string& {
            static const std::string empty;
            // Short records read their missing trailing columns as empty strings rather than
            // indexing past the end.
            return idx[k] < f.size() ? f[idx[k]] : empty;
        };
        SourceEntry e;
        e.word = field(0);
        // Records with an empty word are dropped before any other field is parsed.
        if (e.word.empty()) return;
        e.phonetic = field(1);
        e.definition = field(2);
        e.translation = field(3);
        e.collins = parse_int(field(4));
        e.oxford = parse_int(field(5));
        e.tag = field(6);
        // Missing or malformed ranks become 0, which lies outside the 1..20000 range that
        // is_selected accepts.
        e.bnc = parse_int(field(7)).value_or(0);
        e.frq = parse_int(field(8)).value_or(0);
        e.exchange = field(9);
        // A stored 0 is reset so that "0" and an empty cell mean the same. This has to happen
        // before is_selected, which reads any set Collins value above 0 as a rating.
        if (e.collins == 0) e.collins.reset();
        if (e.oxford == 0) e.oxford.reset();
        if (is_selected(e)) out.push_back(std::move(e));
    });
    return out;
}

}  // namespace datagen
