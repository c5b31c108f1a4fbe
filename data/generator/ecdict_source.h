#pragma once
// Reading ECDICT's CSV (ecdict.csv) and choosing the entries the built-in data keeps.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

// One row of ecdict.csv, fields as the file holds them (line breaks still escaped).
struct SourceEntry {
    std::string word;
    std::string phonetic;
    std::string definition;
    std::string translation;
    std::string tag;  // space-separated: zk gk cet4 cet6 ky toefl ielts gre
    std::string exchange;
    std::optional<int> collins;
    std::optional<int> oxford;
    int bnc = 0;
    int frq = 0;

    bool has_tag(std::string_view t) const;
};

// Calls `record` for every record of RFC 4180 CSV text (quoted fields, "" inside quotes,
// LF or CRLF line ends). The fields are valid only during the call.
void for_each_csv_record(std::string_view text, const std::function<void(const std::vector<std::string>&)>& record);

// Entries kept: any exam tag, Oxford core, a Collins rating, or a frq or bnc rank of 1..20000.
bool is_selected(const SourceEntry& e);

// The selected entries of ecdict.csv text, in file order. Throws when a needed column is missing.
std::vector<SourceEntry> read_ecdict(std::string_view csv_text);

}  // namespace datagen
