/*
 * Reads and writes which scheduler, MMS or FSRS, each word uses. The learner's default lives in
 * the settings, while a word's own choice lives on its review row and falls back to the default
 * when absent. The batch and alternating assignments write all their words inside one store
 * transaction, committed after the loop. compareAlgorithms turns the per-algorithm averages from
 * the daily stats into two side-by-side entries.
 */
#include "core/scheduling/algorithm.h"

#include "core/base/row.h"
#include "core/store/settings.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"

namespace core {

namespace {

rec::Algorithm record_of(Algorithm a) { return a == Algorithm::Fsrs ? rec::Algorithm::Fsrs : rec::Algorithm::Mms; }

// An algorithm's entry; one without rows (total 0) shows whole zeros.
rec::AlgorithmStats stats_of(const AlgorithmAverages& a, bool with_fsrs_figures) {
    // With total 0 every average becomes 0 whatever the stored value; otherwise the value goes
    // through round_to at the given number of places.
    auto average = [&](double v, int places) { return a.total == 0 ? rec::Real(0) : rec::Real(round_to(v, places)); };
    rec::AlgorithmStats e;
    e.total = a.total;
    e.avg_reviews = average(a.avg_reviews, 1);
    e.avg_interval_days = average(a.avg_interval_days, 1);
    // Without FSRS figures, stability and difficulty keep the record's own defaults.
    if (with_fsrs_figures) {
        e.avg_stability = average(a.avg_stability, 2);
        e.avg_difficulty = average(a.avg_difficulty, 2);
    }
    return e;
}

}  // namespace

Algorithm default_algorithm(Store& store) { return settings::default_algorithm(store); }

rec::AlgorithmChoice getAlgorithm(Store& store) { return {record_of(default_algorithm(store))}; }

rec::AlgorithmChoice setAlgorithm(Store& store, Algorithm algorithm) {
    settings::set_default_algorithm(store, algorithm);
    return {record_of(algorithm)};
}

rec::WordAlgorithm getWordAlgorithm(Store& store, std::int64_t word_id) {
    const auto row = read_review(store, word_id);
    // A row with no algorithm of its own, or no row at all, reports the current default.
    const Algorithm a = row && row->algorithm ? *row->algorithm : default_algorithm(store);
    // The third field is left empty on a read; setWordAlgorithm sets it to true.
    return {word_id, record_of(a), std::nullopt};
}

rec::WordAlgorithm setWordAlgorithm(Store& store, std::int64_t word_id, Algorithm algorithm) {
    assign_algorithm(store, word_id, algorithm);
    return {word_id, record_of(algorithm), true};
}

rec::AlgorithmBatch setWordAlgorithmBatch(Store& store, const std::vector<std::int64_t>& word_ids,
                                          Algorithm algorithm) {
    Store::Transaction tx(store);
    for (const std::int64_t id : word_ids) assign_algorithm(store, id, algorithm);
    tx.commit();
    // The count is the number of ids passed in, duplicates included, not the number of rows
    // changed.
    return {static_cast<std::int64_t>(word_ids.size()), record_of(algorithm)};
}

rec::AbTestAssignment abTestAssign(Store& store, std::int64_t block_size) {
    const std::vector<std::int64_t> ids = unreviewed_word_ids(store);
    // A block size of zero or below becomes 1, so the division below never divides by zero.
    const std::int64_t block = std::max<std::int64_t>(1, block_size);
    std::int64_t mms = 0, fsrs = 0, p = 0;
    Store::Transaction tx(store);
    for (const std::int64_t id : ids) {
        // Blocks of `block` words alternate, starting with MMS.
        const bool even = (p++ / block) % 2 == 0;
        assign_algorithm(store, id, even ? Algorithm::Mms : Algorithm::Fsrs);
        (even ? mms : fsrs)++;
    }
    tx.commit();
    return {mms, fsrs};
}

rec::AlgorithmComparison compareAlgorithms(Store& store) {
    // A missing MMS entry has no FSRS figures; a missing FSRS entry has them, as zeros. Rows of
    // a scheduler name other than the two are not counted.
    rec::AlgorithmComparison out{stats_of(AlgorithmAverages{}, true), stats_of(AlgorithmAverages{}, false)};
    for (const auto& a : algorithm_averages(store)) {
        if (a.algorithm == to_text(Algorithm::Fsrs)) out.fsrs = stats_of(a, true);
        if (a.algorithm == to_text(Algorithm::Mms)) out.mms = stats_of(a, true);
    }
    return out;
}

}  // namespace core
