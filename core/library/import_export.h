#pragma once
// Word lists in and out as text: CSV (RFC 4180, header row in any column order), JSON and the
// tab-separated format Anki reads. Every import reduces its input to rows of fields and adds
// them through one step, `importRows`, which skips headwords already in the library.

#include "core/store/store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

struct ImportCounts {
    std::int64_t added = 0;
    std::int64_t present = 0;     // headword already in the library or earlier in the input
    std::int64_t unreadable = 0;  // no headword could be read
};

// Input rows: objects from field name to value; anything else is an unreadable row.
using InputRows = std::vector<json>;

// Adds the rows whose headword is new, in input order, in one transaction. The headwords of the
// library are read once, so the cost does not grow with the library.
ImportCounts importRows(Store& store, const InputRows& rows, const std::string& level_tag);

// The readers: never throw for CSV and TSV (unusable lines become unreadable rows); JSON throws
// core::Error when the text does not parse.
InputRows csvRows(const std::string& text);
InputRows jsonRows(const std::string& text);
InputRows ankiTsvRows(const std::string& text);

// RFC 4180 records of a text: quoted fields may hold commas, doubled quotes and line breaks.
// A quote left open to the end of the text is taken as a stray one: that record is read again
// as a single line without its quotes' meaning.
std::vector<std::vector<std::string>> csvRecords(const std::string& text);

// Markup of an Anki field reduced to text with "<br>" as the only line break.
std::string cleanAnkiField(const std::string& value);

std::string exportCsv(Store& store);
json exportJson(Store& store);  // the array of words, nine fields each
std::string exportAnkiTsv(Store& store, std::int64_t* count = nullptr);

json to_json(const ImportCounts& counts);

}  // namespace core
