/*
 * Runs each statement on the spelling_errors table through the Store: an insert per logged
 * mistake, a listing of the latest mistakes joined with their words and review counters, a count
 * of distinct words with mistakes, and a delete of all rows.
 */
#include "core/store/tables/spelling_errors.h"

#include "core/base/row.h"

namespace core {

void log_spelling_error(Store& store, const SpellingError& e) {
    store.run("INSERT INTO spelling_errors (word_id, user_input, correct_word, error_type) VALUES (?,?,?,?)",
              {e.word_id, e.user_input, e.correct_word, e.error_type});
}

// Mistakes whose word no longer exists drop out through the inner join on words. error_count
// counts all of a word's mistakes, not only those inside the limit.
std::vector<json> recent_spelling_errors(Store& store, std::int64_t limit) {
    // Mistakes logged within the same second keep newest first through their ids.
    return store.query(
        "SELECT w.id as word_id, w.english, w.chinese, w.phonetic, w.part_of_speech, w.level, se.user_input, "
        "se.correct_word, se.error_type, se.created_at, COALESCE(r.total_reviews, 0) as total_reviews, "
        "COALESCE(r.lapses, 0) as lapses, COALESCE(r.leech_count, 0) as leech_count, (SELECT COUNT(*) FROM "
        "spelling_errors se2 WHERE se2.word_id = se.word_id) as error_count FROM spelling_errors se JOIN words w ON "
        "w.id = se.word_id LEFT JOIN reviews r ON r.word_id = w.id ORDER BY se.created_at DESC, se.id DESC LIMIT ?",
        {limit});
}

std::int64_t words_with_errors(Store& store) {
    auto rows = store.query("SELECT COUNT(DISTINCT word_id) as c FROM spelling_errors");
    return rows.empty() ? 0 : row_int(rows[0], "c");
}

void clear_spelling_errors(Store& store) { store.run("DELETE FROM spelling_errors"); }

}  // namespace core
