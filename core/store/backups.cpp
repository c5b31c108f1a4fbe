/*
 * Keeps automatic backups as one JSON array under a single key-value key, builds backup records
 * from the open Store, and restores a database image from a file or from an automatic backup.
 * read_list and write_list are the only paths to the stored array, and each public function that
 * changes it holds list_mutex for its whole read-change-write. ListMemo lets a later read of text
 * laid out as write_list writes it skip parsing the entries' images. restore_image takes an
 * automatic backup first and puts the list back if the Store refuses the new image.
 */
#include "core/store/backups.h"

#include "core/base/error.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"
#include "core/store/tables/spelling_errors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace core {

namespace {

// Kilobytes carried by a Base64 text, at three bytes per four characters: 4096 characters give
// 3072 bytes, which round to 3.
std::int64_t size_kb(const std::string& base64) {
    return std::llround(0.75 * static_cast<double>(base64.size()) / 1024.0);
}

std::string entry_id(Store& store, Rng& rng) {
    // Milliseconds, a hyphen and the hexadecimal digits of a random fraction.
    char hex[20];
    // A fraction below one scaled by 2^52 fits the 13 hex digits the format pads to, so the part
    // after the hyphen has a fixed width: a fraction of 0.5 gives 2^51, printed as 8000000000000.
    std::snprintf(hex, sizeof hex, "%013llx",
                  static_cast<unsigned long long>(rng.uniform() * static_cast<double>(1ULL << 52)));
    return std::to_string(store.clock().now_ms()) + "-" + hex;
}

// Strips spaces, tabs, carriage returns and line feeds at both ends; empty text, or text of blanks
// only, gives an empty string.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    auto b = text.find_first_not_of(blanks);
    if (b == std::string::npos) return "";
    return text.substr(b, text.find_last_not_of(blanks) - b + 1);
}

// The stored list read once per use: its text, each entry's JSON text (a view into that text
// when it is written as this program writes it) and each entry's details without the image.
// Adding, listing, finding or removing one entry thus neither parses nor prints the other
// entries' images again (they are whole databases, and parsing and printing them was most of a
// backup's cost). What a parse found is remembered for the last key-value store used, as the
// entries' places in the text and their details, and trusted only while the stored text has
// the same length and hash.
struct StoredList {
    StoredList() = default;
    StoredList(const StoredList&) = delete;  // the entries may point into the text
    StoredList& operator=(const StoredList&) = delete;

    std::string text;
    std::vector<std::string> printed;  // entries printed again, when the text is laid out otherwise
    // One view per entry, in list order, into text when the layout matched and into printed
    // otherwise, so these views are valid only while this object is alive and unchanged.
    std::vector<std::string_view> entries;
    // Parallel to entries by index; non-object entries are kept as they are.
    std::vector<json> details;
};

// The last matching parse, keyed by the store's address and the text's length and hash; offsets
// rather than pointers are kept, so the views can be rebuilt over a new buffer.
struct ListMemo {
    const KvStore* kv = nullptr;
    size_t length = 0;
    size_t hash = 0;
    std::vector<std::pair<size_t, size_t>> spans;  // offset and length of each entry
    std::vector<json> details;
};

std::mutex list_mutex;  // guards list_memo and orders the list's read-change-write steps
ListMemo list_memo;

// Anything other than an object comes back unchanged, which keeps details parallel to entries.
json without_image(const json& entry) {
    if (!entry.is_object()) return entry;
    json d = json::object();
    for (const auto& [key, value] : entry.items())
        if (key != "database_base64") d[key] = value;
    return d;
}

// Caller holds list_mutex, and every entry must be a view into list.text, since each span is the
// entry's offset from the text's start.
void remember(KvStore& kv, const StoredList& list) {
    list_memo.kv = &kv;
    list_memo.length = list.text.size();
    list_memo.hash = std::hash<std::string_view>{}(list.text);
    list_memo.spans.clear();
    for (auto e : list.entries)
        list_memo.spans.emplace_back(static_cast<size_t>(e.data() - list.text.data()), e.size());
    list_memo.details = list.details;
}

// Reads the stored list into `list` (in place: its entries may point into its text); caller
// holds list_mutex.
void read_list(KvStore& kv, StoredList& list) {
    list.text = kv.read(kAutoBackupsKey).value_or("");
    const std::string_view text(list.text);
    // A hit needs the same store object and text of equal length and hash; the views are then
    // rebuilt from the spans over this read's own buffer.
    if (list_memo.kv == &kv && list_memo.length == text.size() &&
        list_memo.hash == std::hash<std::string_view>{}(text)) {
        for (auto [offset, length] : list_memo.spans) list.entries.push_back(text.substr(offset, length));
        list.details = list_memo.details;
        return;
    }
    // Parsed without exceptions: unparsable or missing text, like any non-array, becomes an empty
    // list instead of an error.
    json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_array()) parsed = json::array();
    for (const auto& e : parsed) {
        list.printed.push_back(e.dump());
        list.details.push_back(without_image(e));
    }
    // Written the way write_list writes it ("[" entries joined by "," "]"): the entries are
    // views into the text.
    std::string_view rest = text;
    bool laid_out_alike = rest.starts_with('[');
    for (size_t i = 0; i < list.printed.size() && laid_out_alike; ++i) {
        rest.remove_prefix(1);  // "[" or ","
        // For the text [A,B], where A and B are the compact printings, A must be followed by a
        // comma and B by the closing bracket.
        laid_out_alike = rest.starts_with(list.printed[i]) && rest.size() > list.printed[i].size() &&
                         rest[list.printed[i].size()] == (i + 1 < list.printed.size() ? ',' : ']');
        if (laid_out_alike) rest.remove_prefix(list.printed[i].size());
    }
    // An empty array matches only when written as [].
    laid_out_alike = laid_out_alike && (list.printed.empty() ? text == "[]" : rest == "]");
    // Offsets start after the bracket and advance by each printing plus one separator, the places
    // write_list gives; on a different layout the views go to printed, which is therefore kept.
    size_t at = 1;
    for (const auto& p : list.printed) {
        list.entries.push_back(laid_out_alike ? text.substr(at, p.size()) : std::string_view(p));
        at += p.size() + 1;
    }
    // Only the matching layout is remembered and lets printed go, since its views point into text;
    // any other layout is parsed again on every read.
    if (laid_out_alike) {
        list.printed.clear();
        remember(kv, list);
    }
}

// Writes the entries as the list; caller holds list_mutex.
void write_list(KvStore& kv, const std::vector<std::string_view>& entries, std::vector<json> details) {
    StoredList written;
    size_t length = 2 + entries.size();
    for (auto e : entries) length += e.size();
    written.text.reserve(length);
    written.text += '[';
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) written.text += ',';
        spans.emplace_back(written.text.size(), entries[i].size());
        written.text += entries[i];
    }
    written.text += ']';
    // The memo changes only after the write succeeds, so a failed write leaves it describing the
    // previous text.
    kv.write(kAutoBackupsKey, written.text);
    for (auto [offset, length] : spans)
        written.entries.push_back(std::string_view(written.text).substr(offset, length));
    written.details = std::move(details);
    remember(kv, written);
}

// Replaces the database by `image` after an automatic backup of the current one; when the
// image is refused, the list is put back as it was.
json restore_image(Store& store, Rng& rng, const std::string& image, const std::string& reason,
                   const WordCounter& count_words) {
    // Read before the new automatic backup is added, so a refusal can write back the old list, or
    // remove the key when there was none.
    const auto previous_list = store.kv().read(kAutoBackupsKey);
    createAutoBackup(store, rng, reason, count_words);
    try {
        store.replaceImage(image);
    } catch (...) {
        try {
            // Taken only here: createAutoBackup above takes and releases list_mutex itself.
            std::lock_guard lock(list_mutex);
            if (previous_list)
                store.kv().write(kAutoBackupsKey, *previous_list);
            else
                store.kv().remove(kAutoBackupsKey);
        } catch (...) {
            // The refusal is the error to report.
        }
        throw;
    }
    json meta = store.meta();
    json out = json::object();
    out["success"] = true;
    out["word_count"] = count_words(store);
    out["schema_version"] = meta["schema_version"];
    out["validation_ok"] = meta["validation"]["ok"];
    return out;
}

}  // namespace

// version and backup_version are both set to 2, which listAutoBackups reads in that order of
// preference; the image is the Store's exported Base64 text.
json backupRecord(Store& store, const std::string& reason, const WordCounter& count_words) {
    json meta = store.meta();
    json r = json::object();
    r["app"] = "Lexiwell Desktop";
    r["kind"] = "vocab-db-backup";
    r["version"] = 2;
    r["backup_version"] = 2;
    r["reason"] = reason;
    r["created_at"] = store.clock().iso_utc();
    r["schema_version"] = meta["schema_version"];
    r["latest_schema_version"] = meta["latest_schema_version"];
    r["validation_ok"] = meta["validation"]["ok"];
    r["validation_warnings"] = meta["validation"]["warnings"];
    r["database_base64"] = store.exportImage();
    r["word_count"] = count_words(store);
    return r;
}

// Takes list_mutex, so the caller must not hold it.
std::vector<json> autoBackupDetails(KvStore& kv) {
    std::lock_guard lock(list_mutex);
    StoredList stored;
    read_list(kv, stored);
    return std::move(stored.details);
}

// Fills the id first, then every record member, then size_kb from the image length; a closed store
// or an empty image gives null.
json makeAutoBackup(Store& store, Rng& rng, const std::string& reason, const WordCounter& count_words) {
    if (!store.is_open()) return nullptr;
    json record = backupRecord(store, reason, count_words);
    const std::string& image = record["database_base64"].get_ref<const std::string&>();
    if (image.empty()) return nullptr;
    json entry = json::object();
    entry["id"] = entry_id(store, rng);
    for (auto& [key, value] : record.items()) entry[key] = value;
    entry["size_kb"] = size_kb(image);
    return entry;
}

// Worked example at the cap of seven: three stored and two new give the two new, then all three
// kept; nine new keep the first seven and drop every stored entry, since kAutoBackupCap - fresh is
// then zero.
void prependAutoBackups(KvStore& kv, const std::vector<json>& newest_first) {
    if (newest_first.empty()) return;
    std::lock_guard lock(list_mutex);
    StoredList stored;
    read_list(kv, stored);
    const size_t fresh = std::min(newest_first.size(), kAutoBackupCap);
    // Owns the new entries' text; it and stored must outlive write_list, which copies the views
    // into the new list text.
    std::vector<std::string> printed;
    std::vector<json> details;
    for (size_t i = 0; i < fresh; ++i) {
        printed.push_back(newest_first[i].dump());
        details.push_back(without_image(newest_first[i]));
    }
    std::vector<std::string_view> entries(printed.begin(), printed.end());
    const size_t kept = std::min(stored.entries.size(), kAutoBackupCap - fresh);
    entries.insert(entries.end(), stored.entries.begin(), stored.entries.begin() + static_cast<std::ptrdiff_t>(kept));
    details.insert(details.end(), stored.details.begin(), stored.details.begin() + static_cast<std::ptrdiff_t>(kept));
    write_list(kv, entries, std::move(details));
}

json createAutoBackup(Store& store, Rng& rng, const std::string& reason, const WordCounter& count_words) {
    json entry = makeAutoBackup(store, rng, reason, count_words);
    if (!entry.is_null()) prependAutoBackups(store.kv(), {entry});
    return entry;
}

// Builds each summary from the details alone, never parsing an image, and skips entries that are
// not objects.
json listAutoBackups(KvStore& kv) {
    json backups = json::array();
    for (const auto& e : autoBackupDetails(kv)) {
        if (!e.is_object()) continue;
        auto value = [&](const char* key, json fallback) {
            auto it = e.find(key);
            return it == e.end() || it->is_null() ? fallback : *it;
        };
        // Gives the value only when it is a number other than zero, else null, so zero, strings
        // and absent keys all take the defaults below.
        auto positive = [&](const char* key) {
            json v = value(key, 0);
            return v.is_number() && v.get<double>() != 0 ? v : json(nullptr);
        };
        json s = json::object();
        s["id"] = value("id", "");
        s["reason"] = value("reason", "");
        s["created_at"] = value("created_at", "");
        s["word_count"] = value("word_count", 0);
        s["size_kb"] = value("size_kb", 0);
        json schema = positive("schema_version");
        // A schema_version of 0 or none becomes 1, and a missing latest_schema_version then copies
        // it.
        s["schema_version"] = schema.is_null() ? json(1) : schema;
        json latest = positive("latest_schema_version");
        s["latest_schema_version"] = !latest.is_null() ? latest : s["schema_version"];
        s["validation_ok"] = !(e.contains("validation_ok") && e["validation_ok"] == false);
        // An entry with version 2 and no backup_version reports 2; one with neither reports 1.
        json bv = positive("backup_version");
        if (bv.is_null()) bv = positive("version");
        s["backup_version"] = bv.is_null() ? json(1) : bv;
        backups.push_back(std::move(s));
    }
    json out = json::object();
    out["backups"] = std::move(backups);
    return out;
}

// Removes only the first entry whose id equals the string; no match returns false without writing.
bool deleteAutoBackup(KvStore& kv, const std::string& id) {
    std::lock_guard lock(list_mutex);
    StoredList stored;
    read_list(kv, stored);
    for (size_t i = 0; i < stored.details.size(); ++i) {
        const json& e = stored.details[i];
        if (e.is_object() && e.value("id", json()) == id) {
            stored.entries.erase(stored.entries.begin() + static_cast<std::ptrdiff_t>(i));
            stored.details.erase(stored.details.begin() + static_cast<std::ptrdiff_t>(i));
            write_list(kv, stored.entries, std::move(stored.details));
            return true;
        }
    }
    return false;
}

// Indented by two spaces, with invalid UTF-8 replaced instead of throwing; size counts the
// payload's bytes.
json backupData(Store& store, const WordCounter& count_words) {
    json record = backupRecord(store, "manual", count_words);
    json out = json::object();
    out["success"] = true;
    out["payload"] = record.dump(2, ' ', false, json::error_handler_t::replace);
    out["size"] = out["payload"].get_ref<const std::string&>().size();
    out["word_count"] = record["word_count"];
    out["schema_version"] = record["schema_version"];
    out["latest_schema_version"] = record["latest_schema_version"];
    out["validation_ok"] = record["validation_ok"];
    return out;
}

// Accepts an object carrying database_base64, a JSON string that is the image itself, or text that
// is not JSON, taken as the image: "  abcd " does not parse nor open with a brace or bracket, so
// abcd is returned.
std::string backupImage(const std::string& text) {
    const std::string body = trimmed(text);
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        // Text that opens like JSON but does not parse is a cut-off or damaged file.
        if (!body.empty() && (body.front() == '{' || body.front() == '['))
            throw Error("invalid backup: the file is incomplete or damaged");
        parsed = body;
    }
    if (parsed.is_object()) {
        // A kind that is absent, not a string or empty passes; only a different non-empty kind is
        // refused.
        auto kind = parsed.find("kind");
        if (kind != parsed.end() && kind->is_string() && !kind->get_ref<const std::string&>().empty() &&
            *kind != "vocab-db-backup")
            throw Error("unsupported backup kind");
    }
    // Arrays, numbers and other JSON give no image and end in "invalid backup", as does an image
    // of blanks only.
    json image = parsed.is_string() ? parsed : parsed.is_object() ? parsed.value("database_base64", json()) : json();
    if (!image.is_string() || trimmed(image.get<std::string>()).empty()) throw Error("invalid backup");
    return trimmed(image.get<std::string>());
}

json restoreBackup(Store& store, Rng& rng, const std::string& text, const WordCounter& count_words) {
    return restore_image(store, rng, backupImage(text), "before_restore", count_words);
}

// The lock is released before restore_image, because createAutoBackup within it takes the same
// non-recursive mutex.
json restoreAutoBackup(Store& store, Rng& rng, const std::string& id, const WordCounter& count_words) {
    std::optional<std::string> image;
    {
        std::lock_guard lock(list_mutex);
        StoredList stored;
        read_list(store.kv(), stored);
        for (size_t i = 0; i < stored.details.size() && !image; ++i) {
            const json& e = stored.details[i];
            if (!e.is_object() || e.value("id", json()) != id) continue;
            json entry = json::parse(stored.entries[i]);
            auto found = entry.find("database_base64");
            // An entry without a string image stops the search and is reported as not found.
            if (found == entry.end() || !found->is_string()) break;
            image = found->get<std::string>();
        }
    }
    if (!image) throw Error("backup not found");
    return restore_image(store, rng, *image, "before_auto_restore", count_words);
}

// The three tables are cleared in one transaction committed only after all succeed; the keys are
// removed afterwards one by one, so a failed removal neither stops the rest nor changes the
// success result.
json resetAllData(Store& store) {
    {
        Store::Transaction tx(store);
        clear_review_history(store);
        clear_days(store);
        clear_spelling_errors(store);
        tx.commit();
    }
    for (const char* key : {"vocab_daily_plan_state", "vocab_daily_plan_history", "vocab_quiz_sessions",
                            "vocab_perfect_quiz_count", "vocab_review_queue", "vocab_ai_enhancements",
                            "vocab_ai_enhancement_failures", kAutoBackupsKey, "study_level", "walkman_sort"}) {
        try {
            store.kv().remove(key);
        } catch (...) {
            // Each removal stands alone.
        }
    }
    json out = json::object();
    out["success"] = true;
    return out;
}

}  // namespace core
