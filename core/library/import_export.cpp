/*
 * Turns CSV, JSON and Anki TSV text into rows of JSON objects and imports them. It also writes the
 * library back out in those three formats. CSV goes through `csvRecords`, which calls
 * `read_record` per record; `csvRows` then names the columns from a header row or from the fixed
 * plain columns. TSV lines are split on tabs and each field goes through `cleanAnkiField`.
 * `importRows` seeds a `HeadwordSet` with the library's headwords, adds only new ones inside one
 * transaction, and counts added, present and unreadable rows. The exports format rows read by the
 * store's `export_*_rows` functions.
 */
#include "core/library/import_export.h"

#include "core/base/error.h"
#include "core/base/text.h"
#include "core/library/headword_set.h"
#include "core/library/words.h"
#include "core/scheduling/algorithm.h"
#include "core/store/tables/words.h"

namespace core {

namespace {

std::string trimmed(std::string_view s) { return std::string(trim(s)); }

// `rfind(..., 0)` can only match at offset 0, so only a leading byte-order mark is removed.
std::string without_bom(const std::string& text) { return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text; }

// A field value as text: strings as they are, null or missing empty, anything else its JSON.
std::string text_of(const json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    // Non-string values come back as their JSON text; for example, the number 3 gives "3" and true
    // gives "true".
    return it->dump();
}

// The first of the keys whose value is not empty.
std::string first_of(const json& row, std::initializer_list<const char*> keys) {
    // Each value is trimmed before the emptiness test, so a key holding only spaces falls through
    // to the next key.
    for (const char* k : keys)
        if (auto v = trimmed(text_of(row, k)); !v.empty()) return v;
    return "";
}

// One record from `pos`. With `multiline`, quoted fields may span line breaks; returns false
// (and leaves the fields unfinished) when the text ends inside quotes.
bool read_record(const std::string& text, size_t& pos, bool multiline, std::vector<std::string>& fields) {
    // Starts with one empty field, so a blank line yields {""}, which `csvRecords` skips.
    fields.assign(1, "");
    bool quoted = false;
    size_t i = pos;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '"') {
            // Inside quotes, "" becomes one literal quote; any other quote toggles the quoted
            // state. In multiline mode, a CRLF inside quotes drops the CR and keeps the LF.
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (ch == ',' && !quoted) {
            fields.emplace_back();
        } else if (ch == '\n' && (!quoted || !multiline)) {
            // With `multiline` off, a line feed ends the record even inside quotes.
            break;
        } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // A lone CR, not followed by LF, falls through to the last branch and is kept as text.
            if (!quoted || !multiline) break;  // the line feed ends the record
        } else {
            fields.back() += ch;
        }
    }
    // `pos` is left untouched on failure, so the caller can re-read from the same start.
    if (quoted && multiline && i >= text.size()) return false;
    // Steps past CR then LF. For "a,b\r\nc", the break is at 3 ('\r'), i becomes 4, and pos
    // becomes 5, at 'c'.
    if (i < text.size() && text[i] == '\r') ++i;
    pos = i < text.size() ? i + 1 : i;
    return true;
}

const char* const kPlainColumns[] = {"english",    "chinese",    "phonetic", "part_of_speech",
                                     "example_en", "example_cn", "level"};

}  // namespace

std::vector<std::vector<std::string>> csvRecords(const std::string& input) {
    const std::string text = without_bom(input);
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    size_t pos = 0;
    // Each pass moves `pos` forward: the single-line read always consumes at least its line break
    // or reaches the end.
    while (pos < text.size()) {
        size_t start = pos;
        // A record whose quote never closes is re-read from its start, ending at the first line
        // break.
        if (!read_record(text, pos, true, fields)) {
            pos = start;
            read_record(text, pos, false, fields);
        }
        for (auto& f : fields) f = trimmed(f);
        if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
        records.push_back(fields);
    }
    return records;
}

InputRows csvRows(const std::string& text) {
    auto records = csvRecords(text);
    InputRows rows;
    if (records.empty()) return rows;
    std::vector<std::string> names(std::begin(kPlainColumns), std::end(kPlainColumns));
    size_t first = 0;
    std::vector<std::string> head;
    // The first row counts as a header only if one of its lowercased cells is a known headword or
    // translation name. Otherwise the seven plain columns apply by position, and row 0 is data.
    for (const auto& cell : records[0]) head.push_back(ascii_lower(cell));
    for (const auto& cell : head) {
        if (cell == "english" || cell == "word" || cell == "en" || cell == "chinese" || cell == "zh" ||
            cell == "translation") {
            names = head;
            first = 1;
            break;
        }
    }
    for (size_t r = first; r < records.size(); ++r) {
        json row = json::object();
        // If a column name repeats, the first column wins. Missing cells become "", and cells
        // beyond the named columns are dropped.
        for (size_t c = 0; c < names.size(); ++c)
            if (!row.contains(names[c])) row[names[c]] = c < records[r].size() ? records[r][c] : "";
        rows.push_back(std::move(row));
    }
    return rows;
}

InputRows jsonRows(const std::string& text) {
    json parsed;
    try {
        parsed = json::parse(without_bom(text));
    } catch (const json::parse_error& e) {
        throw Error(std::string("the text is not valid JSON: ") + e.what());
    }
    const json* list = nullptr;
    // Accepts a top-level array or an object with a "words" array. Any other valid JSON yields no
    // rows rather than an error.
    if (parsed.is_array())
        list = &parsed;
    else if (parsed.is_object() && parsed.contains("words") && parsed["words"].is_array())
        list = &parsed["words"];
    InputRows rows;
    if (list)
        for (const auto& e : *list) rows.push_back(e);
    return rows;
}

std::string cleanAnkiField(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size();) {
        if (value[i] != '<') {
            out += value[i++];
            continue;
        }
        // "<br>", "<br/>" or "<br />" in any case: a line break.
        size_t j = i + 1;
        // For example, "a<BR />b" becomes "a\nb" here and "a<br>b" after the second pass.
        if (j + 1 < value.size() && (value[j] == 'b' || value[j] == 'B') &&
            (value[j + 1] == 'r' || value[j + 1] == 'R')) {
            size_t k = j + 2;
            while (k < value.size() && value[k] == ' ') ++k;
            if (k < value.size() && value[k] == '/') ++k;
            if (k < value.size() && value[k] == '>') {
                out += '\n';
                i = k + 1;
                continue;
            }
        }
        // Any other tag goes; a "<" never closed stays.
        size_t close = value.find('>', i);
        // Any other tag, such as "<b>", is removed up to its ">".
        if (close == std::string::npos) {
            out += value[i++];
            continue;
        }
        i = close + 1;
    }
    std::string flat;
    for (size_t i = 0; i < out.size(); ++i) {
        // The second pass turns tabs into spaces so a field cannot split TSV columns, and turns
        // each LF or CRLF into one "<br>".
        if (out[i] == '\t')
            flat += ' ';
        else if (out[i] == '\n')
            flat += "<br>";
        else if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            continue;  // the line feed after it gives the marker
        else
            flat += out[i];
    }
    return trimmed(flat);
}

InputRows ankiTsvRows(const std::string& input) {
    const std::string text = without_bom(input);
    static const char* const columns[] = {"english",        "chinese",    "phonetic",
                                          "part_of_speech", "example_en", "example_cn"};
    InputRows rows;
    size_t pos = 0;
    // `<=` lets a last line without a newline be read. `pos = end + 1` then passes the size and
    // ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        if (line.empty()) continue;
        json row = json::object();
        size_t start = 0;
        for (const char* column : columns) {
            // Missing columns stay empty. For "dog\t狗" (7 bytes), the Chinese field is bytes 4–6,
            // `start` becomes 8, and the last four columns are "". Fields beyond six are ignored.
            if (start > line.size()) {
                row[column] = "";
                continue;
            }
            size_t tab = line.find('\t', start);
            if (tab == std::string::npos) tab = line.size();
            row[column] = cleanAnkiField(line.substr(start, tab - start));
            start = tab + 1;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// From this many rows an import is saved as a whole image rather than row by row.
constexpr size_t kBulkRows = 1000;

}  // namespace

ImportCounts importRows(Store& store, const InputRows& rows, const std::string& level_tag) {
    ImportCounts counts;
    // Sized for the library plus every input row, so the set does not need to grow during the
    // loop.
    HeadwordSet known = library_headwords(store, rows.size());
    const Algorithm algorithm = default_algorithm(store);
    const std::string tag = trimmed(level_tag);
    if (rows.size() >= kBulkRows) store.begin_bulk_write();
    Store::Transaction tx(store);
    for (const auto& row : rows) {
        // Headwords are ASCII-lowercased, so "Apple" and "apple" are one word. Non-object rows
        // count as unreadable.
        const std::string english = row.is_object() ? ascii_lower(first_of(row, {"english", "word", "en"})) : "";
        if (english.empty()) {
            ++counts.unreadable;
            continue;
        }
        // `insert` both tests and records the word, so a later duplicate within the same input
        // counts as present.
        if (!known.insert(english)) {
            ++counts.present;
            continue;
        }
        std::string level = first_of(row, {"level"});
        // The row's own level wins, then the trimmed tag, then "custom".
        if (level.empty()) level = tag.empty() ? "custom" : tag;
        NewWord word;
        word.english = english;
        word.chinese = first_of(row, {"chinese", "zh", "translation"});
        word.phonetic = trimmed(text_of(row, "phonetic"));
        word.part_of_speech = first_of(row, {"part_of_speech", "pos"});
        word.example_en = trimmed(text_of(row, "example_en"));
        word.example_cn = trimmed(text_of(row, "example_cn"));
        word.level = std::move(level);
        word.tags = trimmed(text_of(row, "tags"));
        word.notes = trimmed(text_of(row, "notes"));
        insert_word(store, word, algorithm);
        ++counts.added;
    }
    // Commits only after every row. An exception from `insert_word` leaves the loop before this
    // point.
    tx.commit();
    return counts;
}

std::string exportCsv(Store& store) {
    std::string out = "english,chinese,phonetic,part_of_speech,example_en,example_cn,level";
    for (const auto& row : export_plain_rows(store)) {
        std::string line;
        for (const char* column : kPlainColumns) {
            std::string quoted = "\"";
            // Every field is quoted, and inner quotes are doubled.
            for (char ch : text_of(row, column)) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            line += (line.empty() ? "" : ",") + quoted + "\"";
        }
        out += "\n" + line;
    }
    // With no words, the header ends with a newline; otherwise the text has no trailing newline.
    return out == "english,chinese,phonetic,part_of_speech,example_en,example_cn,level" ? out + "\n" : out;
}

json exportJson(Store& store) {
    json rows = json::array();
    for (auto& row : export_full_rows(store)) rows.push_back(std::move(row));
    return rows;
}

std::string exportAnkiTsv(Store& store, std::int64_t* count) {
    std::string out;
    std::int64_t n = 0;
    for (const auto& row : export_card_rows(store)) {
        std::string line;
        bool first = true;
        for (const char* column : {"english", "chinese", "phonetic", "part_of_speech", "example_en", "example_cn"}) {
            line += (first ? "" : "\t") + cleanAnkiField(text_of(row, column));
            first = false;
        }
        // Rows are joined by "\n" with no trailing newline, and `n` ends as the row count.
        out += (n++ ? "\n" : "") + line;
    }
    if (count) *count = n;
    return out;
}

json to_json(const ImportCounts& c) {
    json out = json::object();
    out["success"] = true;
    out["count"] = c.added;
    // The JSON names differ from the struct: `present` is reported as "skipped" and `added` as
    // "count".
    out["skipped"] = c.present;
    out["unreadable"] = c.unreadable;
    return out;
}

}  // namespace core
