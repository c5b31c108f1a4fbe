// Slot filling and the practice tables compiled into the core.

#include "core/practice/slots.h"

#include <algorithm>

namespace core {

namespace tables {
// Raw JSON texts; each is parsed on first use by its table function below.
extern const std::string reading_templates;
extern const std::string fixed_dialogues;
extern const std::string chat_keywords;
}  // namespace tables

namespace {

// Slot names use only ASCII letters, digits and underscores.
bool slot_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The slot starting at `open` ('{'): the length of its name, or 0 when it is not a slot.
size_t slot_length(const std::string& text, size_t open) {
    size_t i = open + 1;
    while (i < text.size() && slot_char(text[i])) ++i;
    // Example: at "{city}" the name length is 4; "{}", "{a b}" or a brace with no closing "}" give
    // 0.
    if (i == open + 1 || i >= text.size() || text[i] != '}') return 0;
    return i - open - 1;
}

}  // namespace

SlotPools slot_pools(const nlohmann::json& object) {
    SlotPools pools;
    if (!object.is_object()) return pools;
    for (const auto& [name, list] : object.items()) {
        if (!list.is_array()) continue;
        std::vector<std::string> values;
        for (const auto& v : list)
            if (v.is_string()) values.push_back(v.get<std::string>());
        // Arrays with no string values are not stored, so a stored pool is never empty.
        if (!values.empty()) pools.emplace(name, std::move(values));
    }
    return pools;
}

SlotFiller::SlotFiller(Rng& rng, const SlotPools& own, const SlotPools& shared)
    : rng_(rng), own_(own), shared_(shared) {}

std::string SlotFiller::fill(const std::string& text) {
    std::vector<std::string> open;
    return fill(text, open);
}

const std::string* SlotFiller::value(const std::string& name) {
    // A name already drawn keeps its first value for this filler's lifetime.
    if (auto it = drawn_.find(name); it != drawn_.end()) return &it->second;
    const std::vector<std::string>* pool = nullptr;
    if (auto it = own_.find(name); it != own_.end())
        pool = &it->second;
    else if (auto it2 = shared_.find(name); it2 != shared_.end())
        pool = &it2->second;
    if (!pool || pool->empty()) return nullptr;
    // Picks an index in 0..size-1 of the chosen pool.
    auto pick = static_cast<size_t>(rng_.between(0, static_cast<std::int64_t>(pool->size()) - 1));
    return &drawn_.emplace(name, (*pool)[pick]).first->second;
}

std::string SlotFiller::fill(const std::string& text, std::vector<std::string>& open) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t brace = text.find('{', i);
        if (brace == std::string::npos) break;
        out.append(text, i, brace - i);
        size_t len = slot_length(text, brace);
        // A "{" that does not start a slot is copied literally, and the scan resumes just after
        // it.
        if (len == 0) {
            out += '{';
            i = brace + 1;
            continue;
        }
        std::string name = text.substr(brace + 1, len);
        // A name already being expanded further up is left as written, so a value such as "{a}"
        // for slot a cannot recurse without end.
        const std::string* v = std::find(open.begin(), open.end(), name) == open.end() ? value(name) : nullptr;
        if (v) {
            open.push_back(name);
            // Slots inside a drawn value are filled too.
            out += fill(*v, open);
            open.pop_back();
        } else {
            // An unknown slot is kept with its braces.
            out.append(text, brace, len + 2);
        }
        i = brace + len + 2;
    }
    // Copies the text after the last brace.
    if (i < text.size()) out.append(text, i, std::string::npos);
    return out;
}

std::vector<std::string> slot_names(const std::string& text) {
    std::vector<std::string> names;
    for (size_t i = text.find('{'); i != std::string::npos; i = text.find('{', i + 1)) {
        if (size_t len = slot_length(text, i)) names.push_back(text.substr(i + 1, len));
    }
    return names;
}

const nlohmann::json& reading_templates_table() {
    // Parsed on first call and cached; a malformed table throws from parse.
    static const nlohmann::json t = nlohmann::json::parse(tables::reading_templates);
    return t;
}
const nlohmann::json& fixed_dialogues_table() {
    static const nlohmann::json t = nlohmann::json::parse(tables::fixed_dialogues);
    return t;
}
const nlohmann::json& chat_keywords_table() {
    static const nlohmann::json t = nlohmann::json::parse(tables::chat_keywords);
    return t;
}

}  // namespace core
