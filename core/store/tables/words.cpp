/*
 * Builds and runs the SQL on the words table, mostly left-joined with reviews so that words
 * without a reviews row still appear. kOrders maps each word_sort value to one ORDER BY clause per
 * WordListing. row_of falls back to the last row, "default", for an unknown value, and word_order
 * falls back to the default row's clause when a cell is empty. Listing functions append a
 * WordScope condition and its parameters after their own, so parameters must be pushed in the
 * order their marks appear in the text. word_of turns a SELECT * row into a Word, and texts_of
 * pulls one text column out of rows.
 */
#include "core/store/tables/words.h"
#include "core/store/tables/counts.h"

#include "core/base/row.h"
#include "core/store/tables/reviews.h"
#include "core/store/tables/value_lists.h"

#include <array>

namespace core {

namespace {

struct SortRow {
    // Matched by exact, case-sensitive comparison in row_of.
    std::string_view sort;
    // One clause per WordListing, in its order; empty: the listing's default order.
    std::array<std::string_view, 4> order;
};

constexpr std::string_view kByEnglish = "w.english ASC";
// Equal ranks fall back to id, so ties keep a fixed order across calls.
constexpr std::string_view kByRank = "w.frequency_rank ASC, w.id ASC";
// Newest first relies on later inserts getting larger ids, which AUTOINCREMENT gives.
constexpr std::string_view kNewestFirst = "w.id DESC";
// A new order on every run, so successive queries with this sort do not line up.
constexpr std::string_view kRandom = "RANDOM()";

//                               library, all words, new words, due queue
constexpr SortRow kOrders[] = {
    {"english", {kByEnglish, kByEnglish, kByEnglish, kByEnglish}},
    {"frequency", {kByRank, kByRank, kByRank, "COALESCE(w.frequency_rank, 999999) ASC, w.id ASC"}},
    {"mastery",
     {"CASE WHEN r.is_learned = 1 THEN 1 ELSE 0 END ASC, r.interval_days ASC, r.total_reviews ASC, w.english ASC", "",
      "COALESCE(r.total_reviews, 0) ASC, w.id ASC",
      "COALESCE(r.is_learned, 0) ASC, COALESCE(r.interval_days, 9999) ASC, COALESCE(r.total_reviews, 0) ASC, "
      "w.english ASC"}},
    {"import_time", {kNewestFirst, "", kNewestFirst, kNewestFirst}},
    {"random", {kRandom, kRandom, kRandom, kRandom}},
    {"default",
     {"CASE WHEN COALESCE(r.is_learned, 0) = 1 THEN 1 ELSE 0 END ASC, w.id ASC", "w.id ASC", "w.id ASC",
      "COALESCE(r.next_review, '9999-12-31') ASC, w.id ASC"}},
};

// Linear search over kOrders. An unknown value gets the last row, so "default" must stay last. For
// example, row_of("Frequency") returns the default row.
const SortRow& row_of(std::string_view sort) {
    for (const auto& row : kOrders)
        if (row.sort == sort) return row;
    return kOrders[std::size(kOrders) - 1];
}

// Keeps from's values after to's, matching marks that were appended later in the SQL text.
void append(Params& to, const Params& from) { to.insert(to.end(), from.begin(), from.end()); }

std::vector<std::string> texts_of(const std::vector<json>& rows, const char* column) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(row_text(row, column));
    return out;
}

// Reads every field by column name, so it needs a SELECT * row of words, as read_word and
// words_spelt pass it.
Word word_of(const json& row) {
    Word w;
    w.id = row_int(row, "id");
    w.english = row_text(row, "english");
    w.chinese = row_text(row, "chinese");
    w.phonetic = row_text(row, "phonetic");
    w.part_of_speech = row_text(row, "part_of_speech");
    w.example_en = row_text(row, "example_en");
    w.example_cn = row_text(row, "example_cn");
    w.level = row_text(row, "level");
    w.tags = row_text(row, "tags");
    w.notes = row_text(row, "notes");
    w.frequency_rank = row_int(row, "frequency_rank");
    return w;
}

}  // namespace

// Returns the matched row's own name, so an unknown value comes back as "default". The view points
// into static data and stays valid.
std::string_view known_word_sort(std::string_view sort) { return row_of(sort).sort; }

std::string word_order(std::string_view sort, WordListing listing) {
    // The enum's value indexes the four-wide order array, which is why the cells follow the enum's
    // order.
    const auto i = static_cast<size_t>(listing);
    std::string_view clause = row_of(sort).order[i];
    // For example, "mastery" under all_words has an empty cell, so the clause becomes default's
    // "w.id ASC", giving " ORDER BY w.id ASC".
    if (clause.empty()) clause = row_of("default").order[i];
    return " ORDER BY " + std::string(clause);
}

std::int64_t insert_word(Store& store, const NewWord& w, Algorithm algorithm) {
    // An absent english is bound as NULL, which the NOT NULL column refuses.
    store.run(
        "INSERT INTO words (english, chinese, phonetic, part_of_speech, example_en, example_cn, level, tags, notes, "
        "frequency_rank) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {w.english ? SqlValue(*w.english) : SqlValue(nullptr), w.chinese, w.phonetic, w.part_of_speech, w.example_en,
         w.example_cn, w.level, w.tags, w.notes, w.frequency_rank});
    const std::int64_t id = store.last_insert_id();
    // An id of 0 is taken as no open database, and no reviews row is added.
    if (id != 0) add_review_row(store, id, algorithm);
    return id;
}

std::vector<json> library_word_rows(Store& store, const std::string& search, const WordScope& levels,
                                    std::string_view sort, std::int64_t page, std::int64_t page_size) {
    std::string sql =
        "SELECT w.*, r.is_learned, r.ease_factor, r.interval_days, r.next_review, r.total_reviews, r.is_blocked, "
        "r.phase FROM words w LEFT JOIN reviews r ON w.id = r.word_id WHERE 1=1";
    Params params;
    // The search text is wrapped in % on both sides and bound twice, once for english and once for
    // chinese. A % or _ typed in the search acts as a LIKE wildcard.
    if (!search.empty()) {
        sql += " AND (w.english LIKE ? OR w.chinese LIKE ?)";
        params.emplace_back("%" + search + "%");
        params.emplace_back("%" + search + "%");
    }
    // The scope's text comes after the search condition and its parameters after the two search
    // values, so the marks line up.
    sql += levels.first;
    append(params, levels.second);
    // Normalised first so that the paging test below also catches unknown values, which sort as
    // default.
    const std::string_view order = known_word_sort(sort);
    sql += word_order(order, WordListing::library);
    // Only the default sort pages. With page_size 50, page 1 gives LIMIT 50 OFFSET 0 and page 3
    // gives OFFSET 100. A page of 0 or below gives a negative offset, which SQLite treats as 0.
    if (order == "default") {
        sql += " LIMIT ? OFFSET ?";
        params.emplace_back(page_size);
        params.emplace_back((page - 1) * page_size);
    } else {
        // Other sorts return up to 9999 rows at once, and page and page_size are not used.
        sql += " LIMIT 9999";
    }
    return store.query(sql, params);
}

std::vector<json> all_word_rows(Store& store, const WordScope& levels, const std::string& status,
                                std::string_view sort) {
    std::string sql =
        "SELECT w.*, COALESCE(r.total_reviews, 0) as total_reviews, r.is_learned, r.is_blocked, r.phase "
        "FROM words w LEFT JOIN reviews r ON w.id = r.word_id WHERE 1=1";
    sql += levels.first;
    // "learned" here means reviewed at least once, not is_learned. Any other status adds no
    // filter.
    if (status == "learned")
        sql += " AND COALESCE(r.total_reviews, 0) > 0";
    else if (status == "new")
        sql += " AND (r.total_reviews IS NULL OR r.total_reviews = 0)";
    else if (status == "paused")  // taken out of reviewing by a scheduler, until resumed
        sql += " AND (COALESCE(r.is_blocked, 0) = 1 OR r.phase = 'suspended')";
    sql += word_order(sort, WordListing::all_words);
    // Only the scope's parameters are bound, since the status conditions carry none.
    return store.query(sql, levels.second);
}

std::vector<json> new_word_rows(Store& store, const WordScope& scope, std::string_view sort, std::int64_t limit) {
    // A reviews row whose total_reviews is NULL fails this WHERE, unlike in new_words and
    // unreviewed_count, which use COALESCE.
    std::string sql =
        "SELECT w.*, COALESCE(r.total_reviews, 0) as total_reviews, COALESCE(r.algorithm, '') as algorithm "
        "FROM words w LEFT JOIN reviews r ON w.id = r.word_id WHERE (r.word_id IS NULL OR r.total_reviews = 0)";
    sql += scope.first;
    sql += word_order(sort, WordListing::new_words);
    sql += " LIMIT ?";
    // The limit is pushed last to match the trailing LIMIT ?.
    Params params = scope.second;
    params.emplace_back(limit);
    return store.query(sql, params);
}

std::vector<std::int64_t> unreviewed_word_ids(Store& store) {
    std::vector<std::int64_t> ids;
    // COALESCE over the left join takes both words without a reviews row and words with
    // total_reviews 0.
    for (const auto& row : store.query("SELECT w.id FROM words w LEFT JOIN reviews r ON r.word_id = w.id WHERE "
                                       "COALESCE(r.total_reviews, 0) = 0 ORDER BY w.id"))
        ids.push_back(row_int(row, "id"));
    return ids;
}

// order is pasted in as it is, so it must be a whole clause with its leading blank, such as
// word_order returns.
std::vector<json> new_words(Store& store, const WordScope& scope, const std::string& order, std::int64_t limit) {
    Params params = scope.second;
    params.emplace_back(limit);
    return store.query(
        "SELECT w.*, COALESCE(r.total_reviews, 0) as total_reviews, COALESCE(r.algorithm, '') as algorithm FROM "
        "words w LEFT JOIN reviews r ON w.id = r.word_id WHERE (r.word_id IS NULL OR COALESCE(r.total_reviews, 0) "
        "= 0)" +
            scope.first + order + " LIMIT ?",
        params);
}

std::vector<json> words_with_reviews(Store& store, const std::vector<std::int64_t>& ids) {
    // An empty list returns without a query. Otherwise every id is bound in one statement, without
    // the chunking delete_words uses.
    if (ids.empty()) return {};
    const std::string marks = value_marks(ids.size());
    const Params params(ids.begin(), ids.end());
    return store.query(
        "SELECT w.*, r.is_learned, r.ease_factor, r.interval_days, r.next_review, r.total_reviews, r.repetitions, "
        "r.phase, r.algorithm, r.lapses, r.leech_count FROM words w LEFT JOIN reviews r ON w.id = r.word_id WHERE "
        "w.id IN (" +
            marks + ")",
        params);
}

std::vector<LevelMastery> level_mastery(Store& store) {
    std::vector<LevelMastery> out;
    // Words without a reviews row count in total but not in mastered, because is_learned is NULL
    // there. SUM is never NULL, since each group has at least one row and the CASE yields only 0
    // or 1.
    for (const auto& row : store.query(
             "SELECT w.level as level, COUNT(*) as total, SUM(CASE WHEN r.is_learned = 1 THEN 1 ELSE 0 END) as "
             "mastered FROM words w LEFT JOIN reviews r ON r.word_id = w.id GROUP BY w.level ORDER BY total DESC"))
        out.push_back({row_has(row, "level") ? std::optional<std::string>(row_text(row, "level")) : std::nullopt,
                       row_int(row, "total"), row_int(row, "mastered")});
    return out;
}

std::optional<json> word_detail(Store& store, std::int64_t id) {
    auto rows = store.query(
        "SELECT w.*, r.ease_factor, r.interval_days, r.repetitions, r.total_reviews, r.is_learned, r.next_review, "
        "r.is_blocked, r.phase, r.algorithm FROM words w LEFT JOIN reviews r ON w.id=r.word_id WHERE w.id=?",
        {id});
    // id is the primary key, so at most one row comes back, and it is moved out of the result.
    if (rows.empty()) return std::nullopt;
    return std::move(rows[0]);
}

std::vector<json> words_with_stem(Store& store, const std::string& stem, const std::string& word) {
    // stem plus % is a prefix match. SQLite's LIKE ignores ASCII case by default, while !=
    // compares exactly. For example, stem "run" with word "run" lists up to 10 words such as
    // "running" and "Runner", but not "run" itself.
    return store.query(
        "SELECT english, chinese, part_of_speech, level FROM words WHERE english LIKE ? AND english != ? ORDER BY "
        "frequency_rank LIMIT 10",
        {stem + "%", word});
}

std::optional<json> word_summary(Store& store, const std::string& english) {
    // No ORDER BY, so when several rows share the spelling, SQLite decides which comes first.
    auto rows = store.query("SELECT english, chinese, part_of_speech, level FROM words WHERE english = ?", {english});
    if (rows.empty()) return std::nullopt;
    return std::move(rows[0]);
}

std::vector<json> random_words(Store& store, std::int64_t n, bool learned_only) {
    // "Learned" here means reviewed at least once, through the inner join with total_reviews > 0,
    // not is_learned.
    if (learned_only)
        return store.query(
            "SELECT w.* FROM words w JOIN reviews r ON w.id = r.word_id WHERE r.total_reviews > 0 ORDER BY RANDOM() "
            "LIMIT ?",
            {n});
    return store.query("SELECT w.* FROM words w WHERE 1=1 ORDER BY RANDOM() LIMIT ?", {n});
}

std::vector<json> random_word_cards(Store& store, std::int64_t n) {
    return store.query("SELECT id, english, chinese, phonetic FROM words ORDER BY RANDOM() LIMIT ?", {n});
}

std::vector<std::string> random_headwords(Store& store, std::int64_t n, bool learned_only) {
    // The same filter as random_words, written as an IN subquery.
    if (learned_only)
        return texts_of(store.query("SELECT english FROM words WHERE id IN (SELECT word_id FROM reviews WHERE "
                                    "total_reviews > 0) ORDER BY RANDOM() LIMIT ?",
                                    {n}),
                        "english");
    return texts_of(store.query("SELECT english FROM words ORDER BY RANDOM() LIMIT ?", {n}), "english");
}

std::vector<json> export_plain_rows(Store& store) {
    return store.query(
        "SELECT english, chinese, phonetic, part_of_speech, example_en, example_cn, level FROM words ORDER BY id");
}

std::vector<json> export_full_rows(Store& store) {
    return store.query(
        "SELECT english, chinese, phonetic, part_of_speech, example_en, example_cn, level, tags, notes FROM words "
        "ORDER BY id");
}

std::vector<json> export_card_rows(Store& store) {
    return store.query(
        "SELECT english, chinese, phonetic, part_of_speech, example_en, example_cn FROM words ORDER BY id");
}

std::optional<Word> read_word(Store& store, std::int64_t id) {
    // SELECT * so that word_of finds every Word column by name.
    auto rows = store.query("SELECT * FROM words WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return word_of(rows[0]);
}

bool word_exists(Store& store, std::int64_t id) {
    return !store.query("SELECT id FROM words WHERE id = ?", {id}).empty();
}

std::vector<Word> words_spelt(Store& store, const std::string& english) {
    std::vector<Word> out;
    for (const auto& row : store.query("SELECT * FROM words WHERE english = ?", {english})) out.push_back(word_of(row));
    return out;
}

std::optional<std::int64_t> word_id_of(Store& store, const std::string& english) {
    auto rows = store.query("SELECT id FROM words WHERE english = ?", {english});
    if (rows.empty()) return std::nullopt;
    return row_int(rows[0], "id");
}

std::set<std::string> known_headwords(Store& store, const std::vector<std::string>& headwords) {
    std::set<std::string> known;
    // An empty list returns without a query. All headwords are bound in one statement. A duplicate
    // input gets its own mark, but the set folds the results. = on these columns compares
    // case-sensitively.
    if (headwords.empty()) return known;
    for (const auto& row :
         store.query("SELECT english FROM words WHERE english IN (" + value_marks(headwords.size()) + ")",
                     Params(headwords.begin(), headwords.end())))
        known.insert(row_text(row, "english"));
    return known;
}

void each_headword(Store& store, const std::function<void(std::string_view)>& use) {
    // Rows with a NULL english are filtered out in SQL, so use never sees them.
    store.each_text("SELECT english FROM words WHERE english IS NOT NULL", {}, use);
}

std::int64_t word_count(Store& store) { return count_of(store, "SELECT COUNT(*) as c FROM words"); }

std::int64_t scoped_word_count(Store& store, const WordScope& scope) {
    // WHERE 1 = 1 lets the scope text, empty or starting with " AND ", always follow.
    return count_of(store, "SELECT COUNT(*) as c FROM words w WHERE 1 = 1" + scope.first, scope.second);
}

std::int64_t level_word_count(Store& store, const std::string& level) {
    return count_of(store, "SELECT COUNT(*) as c FROM words WHERE level = ?", {level});
}

std::int64_t unreviewed_count(Store& store, const WordScope& scope) {
    // The same never-reviewed condition and scope as new_words, so the count matches what
    // new_words can list before its limit.
    return count_of(store,
                    "SELECT COUNT(*) as c FROM words w LEFT JOIN reviews r ON w.id = r.word_id WHERE (r.word_id IS "
                    "NULL OR COALESCE(r.total_reviews, 0) = 0)" +
                        scope.first,
                    scope.second);
}

void delete_words(Store& store, const std::vector<std::int64_t>& ids) {
    // An empty list runs no statement. For example, 25000 ids run three deletes of 10000, 10000
    // and 5000 values.
    for_each_chunk(ids, [&](const std::string& marks, const Params& chunk) {
        store.run("DELETE FROM words WHERE id IN (" + marks + ")", chunk);
    });
}

void delete_level_words(Store& store, const std::string& level) {
    // Compared with =, so words whose level is NULL are never removed this way.
    store.run("DELETE FROM words WHERE level = ?", {level});
}

}  // namespace core
